/*
 * Looks up each request's path in a map the test fills; the mutex is needed because Answer runs on
 * the server's threads while the test may call Set.
 */
#include "tests/support/StaticSite.h"

namespace vellix::testing {

StaticSite::StaticSite()
    : m_server([this](const LoopbackHttpServer::Request &request) { return Answer(request); })
{ }

void StaticSite::Set(const QByteArray &path, LoopbackHttpServer::Reply reply)
{
    const std::lock_guard lock(m_mutex);
    m_replies[path] = std::move(reply);
}

LoopbackHttpServer::Reply StaticSite::Answer(const LoopbackHttpServer::Request &request)
{
    const std::lock_guard lock(m_mutex);
    // The match is exact, with any query string counted as part of the path.
    const auto found = m_replies.find(request.Path);
    if (found != m_replies.end()) {
        return found->second;
    }
    return LoopbackHttpServer::Reply {.Status = 404, .Reason = "Not Found", .Body = "missing"};
}

} // namespace vellix::testing
