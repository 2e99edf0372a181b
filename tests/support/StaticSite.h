#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>

namespace vellix::testing {

// A loopback web site of fixed answers: each path answers what the test set for it, every other path is
// a 404. Answers may change between requests.
class StaticSite
{
public:
    StaticSite();

    void Set(const QByteArray &path, LoopbackHttpServer::Reply reply);
    [[nodiscard]] QString Url(const QString &path) const { return m_server.Url(path); }
    [[nodiscard]] std::vector<LoopbackHttpServer::Request> Received() const { return m_server.Received(); }

private:
    LoopbackHttpServer::Reply Answer(const LoopbackHttpServer::Request &request);

    std::mutex m_mutex;
    std::map<QByteArray, LoopbackHttpServer::Reply> m_replies;
    LoopbackHttpServer m_server;
};

} // namespace vellix::testing
