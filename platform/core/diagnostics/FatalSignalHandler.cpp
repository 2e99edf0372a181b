#include "platform/core/diagnostics/FatalSignalHandler.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

namespace quorin::core::diagnostics::FatalSignalHandler {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<int> rootDescriptor{-1};
std::atomic<bool> reported{false};
char fileGuid[33] = {}; // 32 hexadecimal digits, written by Install before the handlers can run
alignas(16) char alternateStack[64 * 1024];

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

void UseAlternateStack()
{
    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    ::sigaltstack(&stack, nullptr);
}

} // namespace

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
    // One static stack can serve one thread only: it goes to the first thread that installs.
    static const bool alternateStackSet = (UseAlternateStack(), true);
    Q_UNUSED(alternateStackSet);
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
