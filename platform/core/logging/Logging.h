#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace quorin::core {

// Levels of the logging interface; None is never written.
enum class LogLevel { Trace = 0, Debug = 1, Information = 2, Warning = 3, Error = 4, Critical = 5, None = 6 };

// The level's name ("Information"); a value outside the enumeration gives its number.
[[nodiscard]] QString LogLevelName(LogLevel level);

// The three-letter tag a log line carries ("INF"); None and any other value give "---".
[[nodiscard]] QString LogLevelTag(LogLevel level);

// Renders a message template with named placeholders ("Starting {Product} {Version}"): the
// placeholders take the arguments in order, whatever their names; "{{" and "}}" are literal braces. A
// placeholder may carry a format after a colon ("{Elapsed:N0}"). A placeholder without an argument
// stays as written.
[[nodiscard]] QString RenderMessageTemplate(QStringView messageTemplate, const QVariantList &args);

// The text form of an exception in a log record: its class name, a colon and its message.
[[nodiscard]] QString ExceptionText(const std::exception &error);

// One logger per category. Implementations are thread-safe and never throw to the caller.
class ILogger
{
public:
    virtual ~ILogger() = default;
    [[nodiscard]] virtual bool IsEnabled(LogLevel level) const = 0;
    // message is already rendered; error, when given, is written after it.
    virtual void Write(LogLevel level, int eventId, const QString &message, const std::exception *error) = 0;

    template<typename... Args>
    void Log(LogLevel level, const std::exception *error, QStringView messageTemplate, const Args &...args)
    {
        if (IsEnabled(level)) {
            Write(level, 0, RenderMessageTemplate(messageTemplate, QVariantList{QVariant::fromValue(args)...}), error);
        }
    }
    template<typename... Args>
    void Trace(QStringView messageTemplate, const Args &...args) { Log(LogLevel::Trace, nullptr, messageTemplate, args...); }
    template<typename... Args>
    void Debug(QStringView messageTemplate, const Args &...args) { Log(LogLevel::Debug, nullptr, messageTemplate, args...); }
    template<typename... Args>
    void Information(QStringView messageTemplate, const Args &...args)
    {
        Log(LogLevel::Information, nullptr, messageTemplate, args...);
    }
    template<typename... Args>
    void Warning(QStringView messageTemplate, const Args &...args)
    {
        Log(LogLevel::Warning, nullptr, messageTemplate, args...);
    }
    template<typename... Args>
    void Warning(const std::exception &error, QStringView messageTemplate, const Args &...args)
    {
        Log(LogLevel::Warning, &error, messageTemplate, args...);
    }
    template<typename... Args>
    void Error(QStringView messageTemplate, const Args &...args) { Log(LogLevel::Error, nullptr, messageTemplate, args...); }
    template<typename... Args>
    void Error(const std::exception &error, QStringView messageTemplate, const Args &...args)
    {
        Log(LogLevel::Error, &error, messageTemplate, args...);
    }
    template<typename... Args>
    void Critical(const std::exception &error, QStringView messageTemplate, const Args &...args)
    {
        Log(LogLevel::Critical, &error, messageTemplate, args...);
    }
};

// A source of loggers for one destination (a file, a test sink).
class ILoggerProvider
{
public:
    virtual ~ILoggerProvider() = default;
    [[nodiscard]] virtual std::shared_ptr<ILogger> CreateLogger(const QString &category) = 0;
};

// Hands out one logger per category that writes to every registered provider. Providers added later
// reach loggers handed out earlier.
class LoggerFactory
{
public:
    LoggerFactory();
    ~LoggerFactory();
    LoggerFactory(const LoggerFactory &) = delete;
    LoggerFactory &operator=(const LoggerFactory &) = delete;

    void AddProvider(std::shared_ptr<ILoggerProvider> provider);
    [[nodiscard]] std::shared_ptr<ILogger> CreateLogger(const QString &category);

private:
    class FanOutLogger;
    struct State;
    std::shared_ptr<State> m_state; // shared with the loggers, which may outlive the factory
};

// A logger that drops everything: the default where a service is built without logging.
[[nodiscard]] std::shared_ptr<ILogger> NullLogger();

} // namespace quorin::core
