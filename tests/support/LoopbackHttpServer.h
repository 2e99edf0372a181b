#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vellix::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests of network clients. Each connection gets one request
// and one reply, computed by the handler on the server's own threads (the client under test blocks).
class LoopbackHttpServer
{
public:
    struct Request {
        QByteArray Method;
        QByteArray Path;
        QList<std::pair<QByteArray, QByteArray>> Headers; // names in lower case
        QByteArray Body;

        [[nodiscard]] std::optional<QByteArray> Header(const QByteArray &name) const;
    };
    struct Reply {
        int Status = 200;
        QByteArray Reason = "OK";
        QByteArray ContentType = "application/octet-stream";
        QByteArray Body;
        QList<std::pair<QByteArray, QByteArray>> Headers; // further response headers
        // The Content-Length sent; none: no length, the body ends when the connection closes.
        std::optional<qint64> DeclaredLength;
        bool SendBody = true;
        std::chrono::milliseconds Delay {0}; // before anything is sent
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // "http://127.0.0.1:<port>" followed by path.
    [[nodiscard]] QString Url(const QString &path = QStringLiteral("/")) const;
    // The requests received so far, in order.
    [[nodiscard]] std::vector<Request> Received() const;

    // A reply whose length is declared as the body's.
    [[nodiscard]] static Reply Ok(QByteArray body, QByteArray contentType = "application/octet-stream");

private:
    void Accept();
    void Serve(int connection);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping {false};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::vector<Request> m_received;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace vellix::testing
