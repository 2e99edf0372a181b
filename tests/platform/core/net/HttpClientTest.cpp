/*
 * Runs HttpClient against a loopback server whose lambda decides the reply to each request, so a
 * redirect, a failure status and a late reply can be scripted. The checks look at both ends: at
 * the response or exception that Send yields, and at the requests the server recorded.
 */
#include "platform/core/net/HttpClient.h"

#include "platform/core/Errors.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorin::core {
namespace {

using vellix::testing::LoopbackHttpServer;

TEST(HttpClientTest, FollowsRedirectsAndSendsOnlyTheHeadersAskedFor)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &request) {
        if (request.Path == "/old") {
            LoopbackHttpServer::Reply moved = LoopbackHttpServer::Ok({});
            moved.Status = 302;
            moved.Reason = "Found";
            moved.Headers = {{"Location", "/new"}};
            return moved;
        }
        return LoopbackHttpServer::Ok("moved here");
    });
    const HttpClient client({});
    const HttpResponse response
        = client.Send({.Url = QUrl(server.Url(QStringLiteral("/old"))), .Body = {}, .Headers = {}});
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Body, QByteArray("moved here"));
    const auto received = server.Received();
    // One entry for /old and one for /new, so the header checks below look at the request made by
    // following the redirect.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received.at(1).Path, QByteArray("/new"));
    EXPECT_FALSE(received.at(1).Header("Accept").has_value());
    EXPECT_FALSE(received.at(1).Header("Expect").has_value());
}

TEST(HttpClientTest, KeepsTheReasonPhraseOfAFailureStatus)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Ok("busy");
        reply.Status = 503;
        reply.Reason = "Service Unavailable";
        return reply;
    });
    // An empty body that is given still makes this a POST, as the recorded method shows.
    const HttpResponse response = HttpClient({}).Send({.Url = QUrl(server.Url()), .Body = QByteArray(), .Headers = {}});
    EXPECT_FALSE(response.IsSuccess());
    EXPECT_EQ(response.Status, 503);
    EXPECT_EQ(response.Reason, QStringLiteral("Service Unavailable"));
    EXPECT_EQ(server.Received().at(0).Method, QByteArray("POST"));
}

TEST(HttpClientTest, AStopRequestEndsAWaitingRequest)
{
    LoopbackHttpServer slow([](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Ok("late");
        // Far beyond the ten seconds allowed below, so the test passes only if the stop request
        // cuts the wait short.
        reply.Delay = std::chrono::seconds(30);
        return reply;
    });
    const HttpClient client({});
    std::stop_source stop;
    // Send blocks the calling thread, so the stop has to come from a second one.
    std::thread canceller([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW((void)client.Send({.Url = QUrl(slow.Url()), .Body = {}, .Headers = {}}, stop.get_token()),
        OperationCanceledException);
    // The thread refers to the local stop source and must end before that goes out of scope.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

} // namespace
} // namespace quorin::core
