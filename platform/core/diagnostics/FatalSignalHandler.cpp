#include "platform/core/diagnostics/FatalSignalHandler.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QUuid>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <memory>

namespace quorin::core::diagnostics::FatalSignalHandler {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<int> rootDescriptor {-1};
std::atomic<bool> reported {false};
char fileGuid[33] = {}; // 32 hexadecimal digits, written by Install before the handlers can run
constexpr std::size_t alternateStackSize = 64 * 1024;
constexpr int maxFrames = 64;

// Text built in a fixed buffer: the handler may not allocate. Output past the buffer is cut off.
class FixedText
{
public:
    void Append(const char *text)
    {
        for (; *text != '\0' && m_size + 1 < sizeof(m_data); ++text) {
            m_data[m_size++] = *text;
        }
        m_data[m_size] = '\0';
    }

    void AppendNumber(std::uintmax_t value, int width = 1, unsigned base = 10)
    {
        char digits[32];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < 32);
        for (; count < width && count < 32; ++count) {
            digits[count] = '0';
        }
        char reversed[33];
        for (int i = 0; i < count; ++i) {
            reversed[i] = digits[count - 1 - i];
        }
        reversed[count] = '\0';
        Append(reversed);
    }

    [[nodiscard]] const char *Data() const { return m_data; }
    [[nodiscard]] std::size_t Size() const { return m_size; }

private:
    char m_data[512] = {};
    std::size_t m_size = 0;
};

// gmtime_r takes a lock inside glibc, so the calendar date is computed here (days to civil date,
// proleptic Gregorian calendar).
void AppendUtcStamp(FixedText &text, std::time_t seconds)
{
    const std::intmax_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::intmax_t secondOfDay = seconds - days * 86400;
    const std::intmax_t z = days + 719468;
    const std::intmax_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::intmax_t dayOfEra = z - era * 146097;
    const std::intmax_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::intmax_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::intmax_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::intmax_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::intmax_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::intmax_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    text.AppendNumber(static_cast<std::uintmax_t>(year), 4);
    text.AppendNumber(static_cast<std::uintmax_t>(month), 2);
    text.AppendNumber(static_cast<std::uintmax_t>(day), 2);
    text.Append("-");
    text.AppendNumber(static_cast<std::uintmax_t>(secondOfDay / 3600), 2);
    text.AppendNumber(static_cast<std::uintmax_t>(secondOfDay / 60 % 60), 2);
    text.AppendNumber(static_cast<std::uintmax_t>(secondOfDay % 60), 2);
}

const char *SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void WriteAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The frames as bare addresses (backtrace_symbols_fd would print each module's full path, which may
// name the user's home folder), then the executable mappings by file name only, so that the addresses
// can be resolved offline. Both use only write, open and read.
void WriteBacktrace(int fd)
{
    void *frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    WriteAll(fd, "Stack:\r\n", 8);
    for (int i = 0; i < count; ++i) {
        FixedText line;
        line.Append("  #");
        line.AppendNumber(static_cast<std::uintmax_t>(i), 2);
        line.Append(" 0x");
        line.AppendNumber(reinterpret_cast<std::uintptr_t>(frames[i]), 1, 16);
        line.Append("\r\n");
        WriteAll(fd, line.Data(), line.Size());
    }
}

// One line of /proc/self/maps: "start-end perms offset dev inode path". Executable mappings with a
// file are written as "start-end offset name", the path cut to its last component.
void WriteMapping(int fd, const char *line, std::size_t size)
{
    const char *field = line;
    const char *end = line + size;
    const char *fields[6] = {};
    int index = 0;
    for (const char *p = line; p < end && index < 6; ++p) {
        if (*p != ' ' && (p == line || p[-1] == ' ')) {
            fields[index++] = p;
        }
    }
    if (index < 6 || fields[1][2] != 'x' || fields[5][0] != '/') {
        return;
    }
    const char *name = fields[5];
    for (const char *p = fields[5]; p < end; ++p) {
        if (*p == '/') {
            name = p + 1;
        }
    }
    WriteAll(fd, "  ", 2);
    WriteAll(fd, field, static_cast<std::size_t>(fields[1] - 1 - field));
    WriteAll(fd, " ", 1);
    WriteAll(fd, fields[2], static_cast<std::size_t>(fields[3] - 1 - fields[2]));
    WriteAll(fd, " ", 1);
    WriteAll(fd, name, static_cast<std::size_t>(end - name));
    WriteAll(fd, "\r\n", 2);
}

void WriteModules(int fd)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) {
        return;
    }
    WriteAll(fd, "Modules:\r\n", 10);
    char buffer[4096];
    char line[1024];
    std::size_t lineSize = 0;
    for (ssize_t n; (n = ::read(maps, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR);) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                WriteMapping(fd, line, lineSize);
                lineSize = 0;
            } else if (lineSize < sizeof(line)) {
                line[lineSize++] = buffer[i];
            }
        }
    }
    ::close(maps);
}

void WriteReport(int signal, const siginfo_t *info)
{
    const int root = rootDescriptor.load();
    if (root < 0) {
        return;
    }
    ::mkdirat(root, "crashes", 0700); // usually there already; openat reports any real problem
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FixedText name;
    name.Append("crashes/crash-");
    AppendUtcStamp(name, now.tv_sec);
    name.Append("-");
    name.Append(fileGuid);
    name.Append(".txt");
    const int fd = ::openat(root, name.Data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    FixedText body;
    body.Append("Source: AppDomain\r\nFatal signal ");
    body.Append(SignalName(signal));
    body.Append(" (");
    body.AppendNumber(static_cast<std::uintmax_t>(signal));
    body.Append(")");
    if (info && signal != SIGABRT) {
        body.Append(" at address 0x");
        body.AppendNumber(reinterpret_cast<std::uintptr_t>(info->si_addr), 16, 16);
    }
    body.Append(" in thread ");
    body.AppendNumber(static_cast<std::uintmax_t>(::gettid()));
    body.Append("\r\n");
    WriteAll(fd, body.Data(), body.Size());
    WriteBacktrace(fd);
    WriteModules(fd);
    ::close(fd);
}

extern "C" void OnFatalSignal(int signal, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    if (!reported.exchange(true)) {
        WriteReport(signal, info);
    }
    errno = savedErrno;
    // SA_RESETHAND has put the default action back: the signal raised again (or the faulting
    // instruction run again) ends the process as it would have ended without this handler.
    ::raise(signal);
}

// The alternate stack of one thread: set when the thread is prepared, switched off and freed when the
// thread ends, before its memory goes.
class AlternateStack
{
public:
    AlternateStack()
    {
        stack_t current {};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
            return; // someone else gave this thread one already
        }
        m_memory = std::make_unique<char[]>(alternateStackSize);
        stack_t stack {};
        stack.ss_sp = m_memory.get();
        stack.ss_size = alternateStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            m_memory.reset();
        }
    }

    ~AlternateStack()
    {
        if (m_memory) {
            stack_t off {};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
    }

    AlternateStack(const AlternateStack &) = delete;
    AlternateStack &operator=(const AlternateStack &) = delete;

private:
    std::unique_ptr<char[]> m_memory;
};

} // namespace

void PrepareThread()
{
    thread_local const AlternateStack stack;
    Q_UNUSED(stack);
}

void Install(const QString &rootFolder)
{
    const int root = ::open(QFile::encodeName(rootFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        ThrowForErrno(errno, QStringLiteral("Could not open the folder %1 for crash reports:").arg(rootFolder));
    }
    const QByteArray guid = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    std::copy_n(guid.constData(), std::min<qsizetype>(guid.size(), 32), fileGuid);
    const int previous = rootDescriptor.exchange(root);
    if (previous >= 0) {
        ::close(previous);
    }
    PrepareThread();
    // The first backtrace loads the unwinder, which allocates: done here, not in the handler.
    void *frame = nullptr;
    ::backtrace(&frame, 1);
    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatalSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

void MarkReported()
{
    reported.store(true);
}

} // namespace quorin::core::diagnostics::FatalSignalHandler
