/*
 * Turns message templates, levels and exceptions into log text, and fans each record out to the
 * registered providers. The factory keeps one fan-out logger per category, and that logger holds
 * one target from each provider. A provider added later is attached to the loggers already handed
 * out, so the order of adding providers and creating loggers does not matter. The factory lock
 * guards the provider list and the category map, while each logger has its own lock for its
 * targets.
 */
#include "platform/core/logging/Logging.h"

#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"

#include <QHash>

namespace quorin::core {

// Scans the template once, copying plain characters and replacing each placeholder with the next
// argument. With the argument 1234, "{{n}} {Count:N0}" first yields "{n} ", then the hole
// "Count:N0" is split at its colon and the argument is formatted with "N0". Arguments left over at
// the end are ignored.
QString RenderMessageTemplate(QStringView messageTemplate, const QVariantList &args)
{
    QString out;
    out.reserve(messageTemplate.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < messageTemplate.size(); ++i) {
        const QChar c = messageTemplate[i];
        const bool doubled = i + 1 < messageTemplate.size() && messageTemplate[i + 1] == c;
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && doubled) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = c == QLatin1Char('{') ? messageTemplate.indexOf(QLatin1Char('}'), i + 1) : -1;
        // A brace with no closing partner or no argument left is copied alone; the following
        // passes copy the rest, so the placeholder stays as written.
        if (end < 0 || next >= args.size()) {
            out += c;
            continue;
        }
        const QStringView hole = messageTemplate.mid(i + 1, end - i - 1);
        const qsizetype colon = hole.indexOf(QLatin1Char(':'));
        try {
            out += Format::Value(args.at(next), colon < 0 ? QStringView() : hole.mid(colon + 1));
        } catch (const FormatException &) {
            out += args.at(next).toString(); // a bad format in a log template must not lose the line
        }
        ++next;
        // Continues after the closing brace, which would otherwise be copied to the output.
        i = end;
    }
    return out;
}

QString LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace:
        return QStringLiteral("Trace");
    case LogLevel::Debug:
        return QStringLiteral("Debug");
    case LogLevel::Information:
        return QStringLiteral("Information");
    case LogLevel::Warning:
        return QStringLiteral("Warning");
    case LogLevel::Error:
        return QStringLiteral("Error");
    case LogLevel::Critical:
        return QStringLiteral("Critical");
    case LogLevel::None:
        return QStringLiteral("None");
    }
    return QString::number(static_cast<int>(level));
}

QString LogLevelTag(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace:
        return QStringLiteral("TRC");
    case LogLevel::Debug:
        return QStringLiteral("DBG");
    case LogLevel::Information:
        return QStringLiteral("INF");
    case LogLevel::Warning:
        return QStringLiteral("WRN");
    case LogLevel::Error:
        return QStringLiteral("ERR");
    case LogLevel::Critical:
        return QStringLiteral("CRT");
    case LogLevel::None:
        break;
    }
    return QStringLiteral("---");
}

QString ExceptionText(const std::exception &error)
{
    return ExceptionTypeName(error) + QStringLiteral(": ") + ExceptionMessage(error);
}

struct LoggerFactory::State {
    std::mutex Lock;
    std::vector<std::shared_ptr<ILoggerProvider>> Providers;
    QHash<QString, std::shared_ptr<FanOutLogger>> Loggers;
};

// The logger callers hold for one category. Its lock is not recursive and is held while targets
// run, so a target must not log back through the same logger.
class LoggerFactory::FanOutLogger : public ILogger
{
public:
    explicit FanOutLogger(std::vector<std::shared_ptr<ILogger>> targets)
        : m_targets(std::move(targets))
    {
    }

    void Add(std::shared_ptr<ILogger> target)
    {
        const std::lock_guard lock(m_lock);
        m_targets.push_back(std::move(target));
    }

    [[nodiscard]] bool IsEnabled(LogLevel level) const override
    {
        const std::lock_guard lock(m_lock);
        for (const auto &target : m_targets) {
            if (target->IsEnabled(level)) {
                return true;
            }
        }
        return false;
    }

    void Write(LogLevel level, int eventId, const QString &message, const std::exception *error) override
    {
        const std::lock_guard lock(m_lock);
        for (const auto &target : m_targets) {
            // Each target is asked again because the logger counts as enabled when a single target
            // accepts the level. With one target at Debug and another at Warning, an Information
            // record goes to the first alone.
            if (target->IsEnabled(level)) {
                target->Write(level, eventId, message, error);
            }
        }
    }

private:
    mutable std::mutex m_lock; // guards m_targets against a provider added while another thread logs
    std::vector<std::shared_ptr<ILogger>> m_targets;
};

LoggerFactory::LoggerFactory()
    : m_state(std::make_shared<State>())
{
}

LoggerFactory::~LoggerFactory() = default;

void LoggerFactory::AddProvider(std::shared_ptr<ILoggerProvider> provider)
{
    if (!provider) {
        throw ArgumentNullException(QStringLiteral("provider"));
    }
    // Held over both steps, so a category created at the same time gets this provider exactly
    // once, either from the loop or from the provider list. A provider must not call back into
    // this factory from CreateLogger, as the lock is already taken.
    const std::lock_guard lock(m_state->Lock);
    for (auto it = m_state->Loggers.begin(); it != m_state->Loggers.end(); ++it) {
        it.value()->Add(provider->CreateLogger(it.key()));
    }
    m_state->Providers.push_back(std::move(provider));
}

std::shared_ptr<ILogger> LoggerFactory::CreateLogger(const QString &category)
{
    const std::lock_guard lock(m_state->Lock);
    // A repeated category returns the same object, which is how later providers reach every holder
    // of it.
    if (const auto found = m_state->Loggers.constFind(category); found != m_state->Loggers.cend()) {
        return found.value();
    }
    std::vector<std::shared_ptr<ILogger>> targets;
    for (const auto &provider : m_state->Providers) {
        targets.push_back(provider->CreateLogger(category));
    }
    auto logger = std::make_shared<FanOutLogger>(std::move(targets));
    m_state->Loggers.insert(category, logger);
    return logger;
}

namespace {

class DroppingLogger : public ILogger
{
public:
    // Answering false makes the Log helper return before it renders the template.
    [[nodiscard]] bool IsEnabled(LogLevel) const override { return false; }
    void Write(LogLevel, int, const QString &, const std::exception *) override {}
};

} // namespace

std::shared_ptr<ILogger> NullLogger()
{
    static const auto logger = std::make_shared<DroppingLogger>();
    return logger;
}

} // namespace quorin::core
