#pragma once

#include "platform/core/logging/Logging.h"

#include <QtGlobal>

#include <memory>

namespace quorin::core {

// Sends Qt's own messages (qDebug, qWarning, … from Qt and from our code) to a logger while it lives,
// and puts the previous handler back when it dies. Debug, info, warning, critical and fatal messages
// become Debug, Information, Warning, Error and Critical records; a message of a named Qt category
// starts with that category ("qt.network.ssl: …"). A handler installed before the router, other than Qt's
// own, still receives every message after the logger. One router at a time: a second one replaces the
// first until it dies. A message logged while the logger itself reports a message is dropped, so a
// logger that warns through Qt cannot recurse.
class QtMessageRouter
{
public:
    explicit QtMessageRouter(std::shared_ptr<ILogger> logger);
    ~QtMessageRouter();
    QtMessageRouter(const QtMessageRouter &) = delete;
    QtMessageRouter &operator=(const QtMessageRouter &) = delete;

private:
    QtMessageHandler m_previous;
    QtMessageHandler m_previousNext;
    std::shared_ptr<ILogger> m_previousLogger;
};

} // namespace quorin::core
