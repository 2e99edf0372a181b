#include "platform/core/logging/QtMessageRouter.h"

#include <QMessageLogContext>
#include <QScopeGuard>
#include <QString>

#include <cstring>
#include <mutex>
#include <utility>

namespace quorin::core {

namespace {

std::mutex routeLock; // guards routeTarget and routeNext: messages arrive on any thread
std::shared_ptr<ILogger> routeTarget;
// A handler installed before the router that is not Qt's own (a test program's, say), which still sees
// every message; Qt's own would only print what the log already has.
QtMessageHandler routeNext = nullptr;
thread_local bool routing = false;

LogLevel LevelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LogLevel::Debug;
    case QtInfoMsg:
        return LogLevel::Information;
    case QtWarningMsg:
        return LogLevel::Warning;
    case QtCriticalMsg:
        return LogLevel::Error;
    case QtFatalMsg:
        return LogLevel::Critical;
    }
    return LogLevel::Warning;
}

std::pair<std::shared_ptr<ILogger>, QtMessageHandler> Targets()
{
    const std::lock_guard lock(routeLock);
    return {routeTarget, routeNext};
}

QtMessageHandler ExchangeNext(QtMessageHandler next)
{
    const std::lock_guard lock(routeLock);
    std::swap(routeNext, next);
    return next;
}

std::shared_ptr<ILogger> ExchangeTarget(std::shared_ptr<ILogger> logger)
{
    const std::lock_guard lock(routeLock);
    std::swap(routeTarget, logger);
    return logger;
}

void Route(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (routing) {
        return;
    }
    routing = true;
    const auto done = qScopeGuard([] { routing = false; });
    const auto [logger, next] = Targets();
    const LogLevel level = LevelOf(type);
    if (logger && logger->IsEnabled(level)) {
        const bool named = context.category && std::strcmp(context.category, "default") != 0;
        logger->Write(
            level, 0, named ? QString::fromUtf8(context.category) + QStringLiteral(": ") + message : message, nullptr);
    }
    if (next != nullptr) {
        next(type, context, message);
    }
}

} // namespace

QtMessageRouter::QtMessageRouter(std::shared_ptr<ILogger> logger)
    : m_previousLogger(ExchangeTarget(std::move(logger)))
{
    // Putting no handler in first makes the second exchange answer Qt's own, which has no public name.
    m_previous = qInstallMessageHandler(nullptr);
    const QtMessageHandler standard = qInstallMessageHandler(&Route);
    const bool passOn = m_previous != &Route && m_previous != standard;
    m_previousNext = passOn ? ExchangeNext(m_previous) : Targets().second;
}

QtMessageRouter::~QtMessageRouter()
{
    qInstallMessageHandler(m_previous);
    ExchangeNext(m_previousNext);
    ExchangeTarget(std::move(m_previousLogger));
}

} // namespace quorin::core
