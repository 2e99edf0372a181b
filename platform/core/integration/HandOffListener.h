#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QLocalServer;

namespace quorin::core::platform {

// The primary process's side of the hand-off: a Unix socket server that accepts requests from later
// launches of the same user. It lives on the listener thread; requests are read without blocking, so
// a client that connects and then stays silent holds up nobody and is dropped after the request
// time-out. The callback runs on the listener thread, after the client got its "ok".
class HandOffListener : public QObject
{
public:
    using RequestCallback = std::function<void(const QStringList &paths)>;

    HandOffListener(QString socketPath, RequestCallback onRequest, std::chrono::milliseconds requestTimeout);
    ~HandOffListener() override;

    // Starts serving; called on the listener thread. A socket that cannot be created is logged and
    // leaves the listener idle: later launches then time out and run on their own.
    void Start();

private:
    void AcceptPending();
    void Deliver(const QStringList &paths) const;

    QString m_socketPath;
    RequestCallback m_onRequest;
    std::chrono::milliseconds m_requestTimeout;
    QLocalServer *m_server;
};

// Whether the process at the other end of a connected Unix socket runs as this process's user
// (SO_PEERCRED). Anything unreadable counts as a stranger.
[[nodiscard]] bool PeerIsCurrentUser(qintptr socketDescriptor);

} // namespace quorin::core::platform
