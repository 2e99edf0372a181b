#pragma once

#include "platform/core/logging/FileLoggerOptions.h"
#include "platform/core/logging/Logging.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quorin::core::diagnostics {

// Writes log records to a size-rotated text file in the background. Each record is one line
//   yyyy-MM-dd HH:mm:ss.fff zzz [TAG] Category: message
// (UTF-8, CR LF), followed by the exception text when one is given; the whole record is redacted on
// the logging thread and put on a queue of at most 10,000 records that drops its oldest record when
// full. One writer thread drains the queue; logging never blocks and never throws for I/O reasons.
// An I/O failure of the writer loses the records queued at that moment and nothing else.
class RollingFileLoggerProvider : public ILoggerProvider
{
public:
    // Local time with its offset; tests pass a fixed time.
    using Clock = std::function<QDateTime()>;

    static constexpr std::size_t QueueCapacity = 10000;

    // Creates the log folder (with missing parents, private to the user) and starts the writer. Throws
    // ArgumentException when options.Directory is empty, IOException or UnauthorizedAccessException
    // when the folder cannot be created.
    explicit RollingFileLoggerProvider(FileLoggerOptions options, Clock clock = {});
    ~RollingFileLoggerProvider() override;
    RollingFileLoggerProvider(const RollingFileLoggerProvider &) = delete;
    RollingFileLoggerProvider &operator=(const RollingFileLoggerProvider &) = delete;

    [[nodiscard]] const FileLoggerOptions &Options() const;
    // Applies at once to every logger already handed out.
    [[nodiscard]] LogLevel MinimumLevel() const;
    void SetMinimumLevel(LogLevel level);
    [[nodiscard]] QString CurrentFilePath() const;

    // The same logger for the same category (compared case-sensitively) on every call.
    [[nodiscard]] std::shared_ptr<ILogger> CreateLogger(const QString &category) override;

    // Refuses further records, lets the writer drain what is queued and waits for it at most 3 seconds.
    // A writer stuck on a hanging disk is left behind; it owns what it still needs. Later calls do nothing.
    void Dispose();

private:
    struct State;
    class FileLogger;

    std::shared_ptr<State> m_state; // shared with the loggers and the writer thread, which may outlive this
    std::mutex m_loggersLock;
    QHash<QString, std::shared_ptr<FileLogger>> m_loggers;
    std::thread m_writer;
    std::once_flag m_disposed;
};

} // namespace quorin::core::diagnostics
