#include "platform/core/integration/HandOffListener.h"

#include "platform/core/Errors.h"
#include "platform/core/integration/SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace quorin::core::platform {

namespace {

Q_LOGGING_CATEGORY(handOffLog, "quorin.singleinstance")

// One client's request: the header line, then one path per line up to an empty line (or the end of
// the stream). The first line decides: anything but the header closes the connection unanswered.
class HandOffSession : public QObject
{
public:
    HandOffSession(QLocalSocket *socket, std::chrono::milliseconds timeout,
        std::function<void(const QStringList &)> deliver, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_deliver(std::move(deliver))
    {
        m_socket->setParent(this);
        connect(m_socket, &QLocalSocket::readyRead, this, [this] { ReadAvailable(); });
        connect(m_socket, &QLocalSocket::disconnected, this, [this] { ReachEnd(); });
        QTimer::singleShot(timeout, this, [this] { Drop(); });
        ReadAvailable();
    }

private:
    void ReadAvailable()
    {
        m_pending += m_socket->readAll();
        qsizetype end = 0;
        while (!m_finished && (end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            TakeLine(line);
        }
    }

    // The client closed its side: a last line without a line feed still counts, and a request with a
    // header but without the closing empty line is accepted as it stands.
    void ReachEnd()
    {
        if (m_finished) {
            return;
        }
        ReadAvailable();
        if (!m_finished && !m_pending.isEmpty()) {
            TakeLine(std::exchange(m_pending, {}));
        }
        if (!m_finished) {
            m_headerSeen ? Accept() : Drop();
        }
    }

    void TakeLine(const QByteArray &line)
    {
        if (!m_headerSeen) {
            if (line != SingleInstance::Header) {
                Drop();
                return;
            }
            m_headerSeen = true;
        } else if (line.isEmpty()) {
            Accept();
        } else if (m_paths.size() < SingleInstance::MaxPaths) {
            m_paths.append(SingleInstance::DecodePath(line));
        }
    }

    void Accept()
    {
        m_finished = true;
        m_socket->write("ok\n");
        m_socket->flush();
        m_deliver(m_paths);
        m_socket->disconnectFromServer();
        deleteLater();
    }

    void Drop()
    {
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_socket->abort();
        deleteLater();
    }

    QLocalSocket *m_socket;
    std::function<void(const QStringList &)> m_deliver;
    QByteArray m_pending;
    QStringList m_paths;
    bool m_headerSeen = false;
    bool m_finished = false;
};

} // namespace

bool PeerIsCurrentUser(qintptr socketDescriptor)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials)) {
        return false;
    }
    return credentials.uid == ::geteuid();
}

HandOffListener::HandOffListener(
    QString socketPath, RequestCallback onRequest, std::chrono::milliseconds requestTimeout)
    : m_socketPath(std::move(socketPath))
    , m_onRequest(std::move(onRequest))
    , m_requestTimeout(requestTimeout)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, [this] { AcceptPending(); });
}

HandOffListener::~HandOffListener() = default; // closing the server removes its socket file

void HandOffListener::Start()
{
    // The caller holds the instance lock, so a socket file already there was left by a primary that
    // died without cleaning up; nobody is listening on it.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(handOffLog) << "cannot listen on" << m_socketPath << ":" << m_server->errorString();
        return;
    }
    if (::chmod(QFile::encodeName(m_socketPath).constData(), S_IRUSR | S_IWUSR) != 0) {
        qCWarning(handOffLog) << "cannot make" << m_socketPath << "private; not listening";
        m_server->close();
    }
}

void HandOffListener::AcceptPending()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!PeerIsCurrentUser(socket->socketDescriptor())) {
            qCWarning(handOffLog) << "refused a hand-off from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new HandOffSession(
            socket, m_requestTimeout, [this](const QStringList &paths) { Deliver(paths); }, this);
    }
}

// The callback is the application's code: whatever it throws ends that request only, never the
// listener, so later launches are still served.
void HandOffListener::Deliver(const QStringList &paths) const
{
    try {
        m_onRequest(paths);
    } catch (const std::exception &error) {
        qCWarning(handOffLog) << "the hand-off callback failed:" << ExceptionMessage(error);
    } catch (...) {
        qCWarning(handOffLog) << "the hand-off callback failed";
    }
}

} // namespace quorin::core::platform
