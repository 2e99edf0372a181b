/*
 * Listens on a free loopback port and answers each connection with one reply from the handler. One
 * thread accepts, and each connection gets a thread of its own that reads the request, records it,
 * asks the handler and sends the reply, so the handler can run on several threads at once. The
 * mutex guards the recorded requests, and the destructor joins the threads before it closes the
 * listener.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vellix::testing {
namespace {

bool SendAll(int socket, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a closed connection into an error instead of a SIGPIPE.
        const ssize_t n = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            return false; // the client went away, which some tests expect
        }
        sent += n;
    }
    return true;
}

} // namespace

std::optional<QByteArray> LoopbackHttpServer::Request::Header(const QByteArray &name) const
{
    for (const auto &[key, value] : Headers) {
        // Serve stores names in lower case, so only the asked name is lowered; with repeated
        // headers the first wins.
        if (key == name.toLower()) {
            return value;
        }
    }
    return std::nullopt;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Ok(QByteArray body, QByteArray contentType)
{
    Reply reply;
    // Taken before the move below, which may leave body empty.
    reply.DeclaredLength = body.size();
    reply.Body = std::move(body);
    reply.ContentType = std::move(contentType);
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose a free port, which getsockname writes back into address for
    // Url.
    const bool listening = m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0
        && ::listen(m_listener, 16) == 0
        && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    EXPECT_TRUE(listening) << "the loopback server could not listen";
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_stopping = true;
    m_stopped.notify_all();
    // Only the acceptor adds to m_connections, so once it has ended the list can be walked without
    // the lock.
    m_acceptor.join();
    for (std::thread &connection : m_connections) {
        connection.join();
    }
    ::close(m_listener);
}

QString LoopbackHttpServer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Received() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

void LoopbackHttpServer::Accept()
{
    while (!m_stopping) {
        pollfd waiting {m_listener, POLLIN, 0};
        // The 50 ms limit lets the loop look at m_stopping even when no client comes.
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            const std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, connection] { Serve(connection); });
        }
    }
}

void LoopbackHttpServer::Serve(int connection)
{
    QByteArray data;
    char buffer[65536];
    qsizetype headerEnd = -1;
    qint64 bodyLength = 0;
    while (true) {
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const qsizetype at = data.toLower().indexOf("\r\ncontent-length:");
                if (at >= 0 && at < headerEnd) {
                    // 17 is the length of the line break plus "content-length:". For
                    // "Content-Length: 5" this cuts out " 5" and gives 5.
                    bodyLength = data.mid(at + 17, data.indexOf("\r\n", at + 2) - at - 17).trimmed().toLongLong();
                }
            }
        }
        // With headerEnd 100 and bodyLength 5 the request is complete at 109 bytes, 4 of them the
        // two line breaks that end the headers.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + bodyLength) {
            break;
        }
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(connection);
            return;
        }
        data.append(buffer, n);
    }
    Request request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.at(0).trimmed().split(' ');
    request.Method = first.value(0);
    request.Path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0) {
            request.Headers.append({lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed()});
        }
    }
    request.Body = data.mid(headerEnd + 4, bodyLength);
    {
        // Recorded before the reply, so a client that has its answer finds its request in
        // Received.
        const std::lock_guard lock(m_mutex);
        m_received.push_back(request);
    }
    const Reply reply = m_handler(request);
    if (reply.Delay.count() > 0) {
        std::unique_lock lock(m_mutex);
        // The wait releases the mutex, so other connections can go on recording requests
        // meanwhile.
        m_stopped.wait_for(lock, reply.Delay, [this] { return m_stopping.load(); });
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + reply.Reason
        + "\r\nContent-Type: " + reply.ContentType + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.Headers) {
        head += name + ": " + value + "\r\n";
    }
    // The declared length need not match the body, so a reply can look cut off to the client.
    if (reply.DeclaredLength) {
        head += "Content-Length: " + QByteArray::number(*reply.DeclaredLength) + "\r\n";
    }
    if (SendAll(connection, head + "\r\n") && reply.SendBody) {
        (void)SendAll(connection, reply.Body);
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

} // namespace vellix::testing
