#include "platform/core/logging/QtMessageRouter.h"

#include <QMessageLogContext>
#include <QScopeGuard>
#include <QString>

#include <cstring>
#include <mutex>

namespace quorin::core {

namespace {

std::mutex routeLock; // guards routeTarget: messages arrive on any thread
std::shared_ptr<ILogger> routeTarget;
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

std::shared_ptr<ILogger> Target()
{
    const std::lock_guard lock(routeLock);
    return routeTarget;
}

std::shared_ptr<ILogger> ExchangeTarget(std::shared_ptr<ILogger> logger)
{
    const std::lock_guard lock(routeLock);
    std::swap(routeTarget, logger);
    return logger;
}

void Route(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::shared_ptr<ILogger> logger = Target();
    const LogLevel level = LevelOf(type);
    if (routing || !logger || !logger->IsEnabled(level)) {
        return;
    }
    routing = true;
    const auto done = qScopeGuard([] { routing = false; });
    const bool named = context.category && std::strcmp(context.category, "default") != 0;
    logger->Write(level, 0, named ? QString::fromUtf8(context.category) + QStringLiteral(": ") + message : message,
                  nullptr);
}

} // namespace

QtMessageRouter::QtMessageRouter(std::shared_ptr<ILogger> logger)
    : m_previousLogger(ExchangeTarget(std::move(logger)))
{
    m_previous = qInstallMessageHandler(&Route);
}

QtMessageRouter::~QtMessageRouter()
{
    qInstallMessageHandler(m_previous);
    ExchangeTarget(std::move(m_previousLogger));
}

} // namespace quorin::core
