/*
 * Formats log records on the calling thread, queues them, and lets one background thread append
 * them to a file that is rotated by size. A logger builds and redacts the text and hands it to the
 * queue in State; the writer takes lines out in batches, opening the live file anew for each batch
 * and rotating it in between. Provider, loggers and writer thread hold State jointly, so a logger
 * or a stuck writer can outlive the provider. Shutdown completes the queue first, then waits for
 * the writer to report its end.
 */
#include "platform/core/logging/RollingFileLoggerProvider.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/diagnostics/FatalSignalHandler.h"
#include "platform/core/diagnostics/SensitiveDataRedactor.h"
#include "platform/core/logging/DropOldestQueue.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <optional>

namespace quorin::core::diagnostics {

namespace {

constexpr std::chrono::seconds disposeTimeout(3);

// An open descriptor of the live file, closed when the batch ends however it ends.
class FileHandle
{
public:
    explicit FileHandle(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600))
    {
        // A throw here leaves the object unconstructed, so the destructor does not run on a
        // negative descriptor. The mode 0600 counts only when the open creates the file; an
        // existing one keeps its permissions.
        if (m_fd < 0) {
            ThrowForErrno(errno, QStringLiteral("Could not open the log file %1:").arg(path));
        }
    }
    ~FileHandle() { ::close(m_fd); }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    void WriteAll(const QByteArray &bytes) const
    {
        qsizetype written = 0;
        // A write may take only part of the bytes: if 60 of 100 are accepted, the next call starts
        // at offset 60 and asks for 40. EINTR means nothing was written, so the same piece is
        // tried again.
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                ThrowForErrno(errno, QStringLiteral("Could not write the log file:"));
            }
            written += n;
        }
    }

    [[nodiscard]] qint64 Length() const
    {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0) {
            ThrowForErrno(errno, QStringLiteral("Could not read the size of the log file:"));
        }
        return info.st_size;
    }

private:
    int m_fd;
};

std::optional<qint64> FileLength(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_size;
}

// Moves a file over another; a source that is already gone is not an error.
void MoveReplacing(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 && errno != ENOENT) {
        ThrowForErrno(errno, QStringLiteral("Could not move the log file %1 to %2:").arg(from, to));
    }
}

void DeleteIfPresent(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        ThrowForErrno(errno, QStringLiteral("Could not delete the log file %1:").arg(path));
    }
}

} // namespace

struct RollingFileLoggerProvider::State {
    // Level reads the member Options, not the parameter already moved from, so Options must stay
    // declared before Level.
    State(FileLoggerOptions options, Clock clock)
        : Options(std::move(options))
        , Now(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
        , Level(static_cast<int>(Options.MinimumLevel))
    {
    }

    const FileLoggerOptions Options;
    const Clock Now;
    DropOldestQueue<QString> Queue{QueueCapacity};
    std::atomic<int> Level;

    std::mutex FinishedLock;
    std::condition_variable FinishedChanged;
    bool Finished = false;

    [[nodiscard]] QString LivePath() const
    {
        return QDir(Options.Directory).filePath(Options.FilePrefix + QStringLiteral(".log"));
    }

    [[nodiscard]] QString RotatedPath(int number) const
    {
        return QDir(Options.Directory).filePath(QStringLiteral("%1.%2.log").arg(Options.FilePrefix).arg(number));
    }

    void RotateIfNeeded() const
    {
        const std::optional<qint64> length = FileLength(LivePath());
        if (!length || *length < Options.MaxFileBytes) {
            return;
        }
        // Runs from the highest number down so that no file is overwritten before it has moved on.
        // With RetainedFiles 3, .2 becomes .3 (replacing the oldest), .1 becomes .2, and then the
        // live file becomes .1.
        for (int n = Options.RetainedFiles - 1; n >= 1; --n) {
            MoveReplacing(RotatedPath(n), RotatedPath(n + 1));
        }
        MoveReplacing(LivePath(), RotatedPath(1));
        // With RetainedFiles 0 the loop does nothing and the live file has just become .1, which
        // is deleted here, so no old file is kept.
        DeleteIfPresent(RotatedPath(Options.RetainedFiles + 1));
    }

    // Writes queued lines into the live file until the queue runs empty or the file reaches its
    // limit; returns true in the second case, when the file must be rotated before the next line.
    [[nodiscard]] bool WriteBatch()
    {
        // Rotation must come before the open: a descriptor follows its file through a rename, so
        // lines would otherwise go on into the rotated file.
        RotateIfNeeded();
        const FileHandle file(LivePath());
        while (std::optional<QString> line = Queue.TryRead()) {
            file.WriteAll(line->toUtf8() + "\r\n");
            // Checked after the write, so a record is not split across two files and the file may
            // end above the limit: with a limit of 1000 bytes, a 50-byte line brings 990 to 1040,
            // and the next batch rotates.
            if (file.Length() >= Options.MaxFileBytes) {
                return true;
            }
        }
        return false;
    }

    void WriteLoop()
    {
        while (Queue.WaitToRead()) {
            try {
                while (WriteBatch()) {
                }
            } catch (const IOException &) {
                Queue.Clear(); // the disk failed: what is queued now is lost, later lines get a new try
            } catch (const UnauthorizedAccessException &) {
                Queue.Clear();
            }
        }
    }

    void MarkFinished()
    {
        {
            // Setting the flag under the lock keeps the wake-up from falling between Dispose's
            // test of the flag and its sleep, where it would be lost.
            const std::lock_guard lock(FinishedLock);
            Finished = true;
        }
        FinishedChanged.notify_all();
    }
};

class RollingFileLoggerProvider::FileLogger : public ILogger
{
public:
    FileLogger(QString category, std::shared_ptr<State> state)
        : m_category(std::move(category))
        , m_state(std::move(state))
    {
    }

    [[nodiscard]] bool IsEnabled(LogLevel level) const override
    {
        return level != LogLevel::None && static_cast<int>(level) >= m_state->Level.load(std::memory_order_relaxed);
    }

    void Write(LogLevel level, int, const QString &message, const std::exception *error) override
    {
        if (!IsEnabled(level)) {
            return;
        }
        QString record;
        record.reserve(256);
        record += Format::DateTime(m_state->Now(), u"yyyy-MM-dd HH:mm:ss.fff zzz");
        record += QStringLiteral(" [") + LogLevelTag(level) + QStringLiteral("] ");
        record += m_category + QStringLiteral(": ") + message;
        if (error) {
            record += QStringLiteral("\r\n") + ExceptionText(*error);
        }
        m_state->Queue.TryWrite(SensitiveDataRedactor::Redact(record));
    }

private:
    const QString m_category;
    const std::shared_ptr<State> m_state;
};

RollingFileLoggerProvider::RollingFileLoggerProvider(FileLoggerOptions options, Clock clock)
{
    if (options.Directory.isEmpty()) {
        throw ArgumentException(QStringLiteral("The log folder must be set."), QStringLiteral("options"));
    }
    m_state = std::make_shared<State>(std::move(options), std::move(clock));
    // Made before the thread starts, so that a failure here leaves no thread behind; destroying a
    // joinable std::thread would end the program.
    CreatePrivateFolder(m_state->Options.Directory);
    // The thread holds its own reference to State and does not capture this, because Dispose may
    // detach it and the provider may be gone while it still writes.
    m_writer = std::thread([state = m_state] {
        diagnostics::FatalSignalHandler::PrepareThread();
        try {
            state->WriteLoop();
        } catch (...) {
            // Any other failure ends the writer for good: lines are still accepted but never written.
        }
        state->MarkFinished();
    });
}

RollingFileLoggerProvider::~RollingFileLoggerProvider()
{
    Dispose();
}

const FileLoggerOptions &RollingFileLoggerProvider::Options() const
{
    return m_state->Options;
}

LogLevel RollingFileLoggerProvider::MinimumLevel() const
{
    return static_cast<LogLevel>(m_state->Level.load(std::memory_order_relaxed));
}

void RollingFileLoggerProvider::SetMinimumLevel(LogLevel level)
{
    m_state->Level.store(static_cast<int>(level), std::memory_order_relaxed);
}

QString RollingFileLoggerProvider::CurrentFilePath() const
{
    return m_state->LivePath();
}

std::shared_ptr<ILogger> RollingFileLoggerProvider::CreateLogger(const QString &category)
{
    const std::lock_guard lock(m_loggersLock);
    // The lookup inserts an empty pointer for a new category, which is filled below under the same
    // lock, so two threads asking for one category get the same logger.
    std::shared_ptr<FileLogger> &logger = m_loggers[category];
    if (!logger) {
        logger = std::make_shared<FileLogger>(category, m_state);
    }
    return logger;
}

void RollingFileLoggerProvider::Dispose()
{
    std::call_once(m_disposed, [this] {
        // Must come before the wait: completing the queue is what lets an idle writer leave
        // WriteLoop.
        m_state->Queue.Complete();
        std::unique_lock lock(m_state->FinishedLock);
        const bool finished =
            m_state->FinishedChanged.wait_for(lock, disposeTimeout, [this] { return m_state->Finished; });
        lock.unlock();
        if (finished) {
            m_writer.join();
        } else {
            m_writer.detach();
        }
    });
}

} // namespace quorin::core::diagnostics
