/*
 * Runs RevocationClient::Fetch against HTTP servers on this computer and checks what comes back:
 * bytes, an empty optional or an exception. An error status or an oversized reply gives no value,
 * while connection failures, time-outs, stops, endless redirects and refused addresses throw. The
 * fixture opens loopback addresses and resets the client's static settings after each test. The
 * last test joins Fetch to PdfRevocation: addresses are read from a certificate, fetched, and the
 * replies checked for revocation.
 */
#include "app/Signing/RevocationClient.h"

#include "engine/signing/PdfRevocation.h"
#include "engine/signing/X509Certificate.h"
#include "platform/core/Errors.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestPki.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace lumivelle::signing {
namespace {

using vellix::testing::LoopbackHttpServer;

// Revocation data for these tests is served on loopback, which the client refuses by default.
class RevocationClientTest : public ::testing::Test
{
protected:
    void SetUp() override { RevocationClient::SetAllowLocalAddressesForTests(true); }
    void TearDown() override
    {
        // These settings are static and outlive the fixture, so they are put back here, where a
        // failed ASSERT in the test body cannot skip them.
        RevocationClient::SetAllowLocalAddressesForTests(false);
        RevocationClient::SetTimeoutForTests(RevocationClient::Timeout);
    }

    static LoopbackHttpServer::Reply Sized(qint64 size, bool declared)
    {
        LoopbackHttpServer::Reply reply;
        reply.Body = QByteArray(qsizetype(size), 'x');
        if (declared) {
            reply.DeclaredLength = size;
        }
        return reply;
    }
};

TEST_F(RevocationClientTest, GetsWithoutAcceptAndPostsOcspWithItsMediaTypes)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &request) {
        // The reply echoes method and body, so the returned bytes show what was sent: without a
        // body Fetch makes a GET and yields "GET " with its trailing space.
        return LoopbackHttpServer::Ok(request.Method + ' ' + request.Body);
    });
    EXPECT_EQ(RevocationClient::Fetch(QUrl(server.Url(QStringLiteral("/ca.crl"))), std::nullopt), QByteArray("GET "));
    EXPECT_EQ(RevocationClient::Fetch(QUrl(server.Url()), QByteArray("request")), QByteArray("POST request"));

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received.at(0).Path, QByteArray("/ca.crl"));
    EXPECT_FALSE(received.at(0).Header("Accept").has_value());
    EXPECT_EQ(received.at(1).Header("Content-Type"), QByteArray("application/ocsp-request"));
    EXPECT_EQ(received.at(1).Header("Accept"), QByteArray("application/ocsp-response"));
}

TEST_F(RevocationClientTest, FailureStatusAndOversizedRepliesGiveNothing)
{
    struct Case {
        const char *Name;
        LoopbackHttpServer::Reply Reply;
        std::optional<qint64> Expected; // the returned size, none for no reply
    };
    LoopbackHttpServer::Reply notFound = LoopbackHttpServer::Ok("missing");
    notFound.Status = 404;
    notFound.Reason = "Not Found";
    LoopbackHttpServer::Reply declaredTooLarge;
    // One byte over the limit is declared and no body follows, so the refusal has to come from the
    // declared length alone.
    declaredTooLarge.DeclaredLength = RevocationClient::MaxReplyBytes + 1;
    declaredTooLarge.SendBody = false;
    const Case cases[] = {
        {"NotFound", notFound, std::nullopt},
        {"DeclaredTooLarge", declaredTooLarge, std::nullopt},
        {"GrowsTooLarge", Sized(RevocationClient::MaxReplyBytes + 1, false), std::nullopt},
        {"ExactlyTheLimit", Sized(RevocationClient::MaxReplyBytes, false), RevocationClient::MaxReplyBytes},
        {"Empty", LoopbackHttpServer::Ok({}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The handler holds c by reference, which is sound because the server ends with each pass
        // of the loop.
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Request &) { return c.Reply; });
        const std::optional<QByteArray> reply = RevocationClient::Fetch(QUrl(server.Url()), std::nullopt);
        // An empty body is still a reply: "Empty" expects a value of size 0, whereas a 404 expects
        // no value at all.
        EXPECT_EQ(reply.has_value(), c.Expected.has_value());
        if (reply && c.Expected) {
            EXPECT_EQ(reply->size(), *c.Expected);
        }
    }
}

TEST_F(RevocationClientTest, ConnectionFailuresTimeOutsAndStopsReachTheCaller)
{
    EXPECT_THROW((void)RevocationClient::Fetch(QUrl(QStringLiteral("http://127.0.0.1:1/")), std::nullopt),
        quorin::core::IOException);

    LoopbackHttpServer slow([](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Ok("late");
        reply.Delay = std::chrono::seconds(5);
        return reply;
    });
    // The server waits 5 seconds, so 300 milliseconds are sure to run out first. TearDown restores
    // the normal time-out.
    RevocationClient::SetTimeoutForTests(std::chrono::milliseconds(300));
    EXPECT_THROW((void)RevocationClient::Fetch(QUrl(slow.Url()), std::nullopt), quorin::core::TimeoutException);

    std::stop_source stop;
    // The stop is requested before the call, so the same slow server must now end in a
    // cancellation instead of a time-out.
    stop.request_stop();
    EXPECT_THROW((void)RevocationClient::Fetch(QUrl(slow.Url()), std::nullopt, stop.get_token()),
        quorin::core::OperationCanceledException);
}

// Addresses come from certificates anyone can make: a redirect chain ends after a few steps, and a
// redirect away from http(s) is not followed.
TEST_F(RevocationClientTest, FollowsAFewRedirectsToHttpOnly)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &request) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Ok("crl");
        if (request.Path.startsWith("/loop")) {
            reply.Status = 302;
            // Each hop leads to a new path: for "/loop0", mid(5) is "0", so the answer points to
            // "/loop1". The chain never ends by itself or revisits an address.
            reply.Headers = {{"Location", "/loop" + QByteArray::number(request.Path.mid(5).toInt() + 1)}};
        } else if (request.Path == "/file") {
            reply.Status = 302;
            reply.Headers = {{"Location", "file:///etc/passwd"}};
        }
        return reply;
    });
    EXPECT_THROW((void)RevocationClient::Fetch(QUrl(server.Url(QStringLiteral("/loop0"))), std::nullopt),
        quorin::core::IOException);
    // The first request and five redirects, "/loop0" to "/loop5". The answer sending the client on
    // to "/loop6" is not followed.
    EXPECT_EQ(server.Received().size(), 6u);
    EXPECT_THROW((void)RevocationClient::Fetch(QUrl(server.Url(QStringLiteral("/file"))), std::nullopt),
        quorin::core::IOException);
}

TEST_F(RevocationClientTest, RefusesLoopbackAndLinkLocalAddressesFromCertificates)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Ok("data"); });
    // Undoes what SetUp allowed, so that this test sees the default behaviour.
    RevocationClient::SetAllowLocalAddressesForTests(false);
    QUrl named(server.Url());
    // Only the host changes and the port stays, so this names the running server and shows that a
    // host name is refused as well as a literal address.
    named.setHost(QStringLiteral("localhost"));
    for (const QUrl &address : {QUrl(server.Url()), named, QUrl(QStringLiteral("http://169.254.169.254/latest/")),
             QUrl(QStringLiteral("http://[::1]:1/"))}) {
        SCOPED_TRACE(address.toString().toStdString());
        EXPECT_THROW((void)RevocationClient::Fetch(address, std::nullopt), quorin::core::IOException);
    }
    // A failed connection would throw IOException too. That nothing was received shows the two
    // addresses of the running server were refused before a request was sent.
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(RevocationClientTest, FetchedOcspAnswersAndCrlsTellGoodFromRevoked)
{
    using namespace quorin::pdfengine::signing;
    vellix::testing::TestPki pki;
    LoopbackHttpServer server([&pki](const LoopbackHttpServer::Request &request) {
        // The method alone picks the answer: OCSP queries are posted, the CRL is fetched with GET.
        // Both answers are made when the request arrives, after the revocation below.
        if (request.Method == "POST") {
            return LoopbackHttpServer::Ok(pki.OcspResponse(request.Body), "application/ocsp-response");
        }
        return LoopbackHttpServer::Ok(pki.Crl(), "application/pkix-crl");
    });
    // The server has to be running before the certificates are issued, because its addresses, port
    // included, are written into them and read back in the loop.
    pki.IssueLeaf(QStringLiteral("good"), vellix::testing::TestPki::KeyKind::Rsa, server.Url(QStringLiteral("/ocsp")),
        server.Url(QStringLiteral("/ca.crl")));
    pki.IssueLeaf(QStringLiteral("revoked"), vellix::testing::TestPki::KeyKind::Rsa,
        server.Url(QStringLiteral("/ocsp")), server.Url(QStringLiteral("/ca.crl")));
    pki.Revoke(QStringLiteral("revoked"));
    const X509Certificate issuer = X509Certificate::FromEncoded(pki.Read(QStringLiteral("ca.pem")));

    // Both certificates share issuer, server and addresses, so a differing result can only stem
    // from the certificate asked about.
    for (const auto &[name, revoked] : {std::pair {"good", false}, std::pair {"revoked", true}}) {
        SCOPED_TRACE(name);
        const X509Certificate certificate
            = X509Certificate::FromEncoded(pki.Read(QString::fromLatin1(name) + QStringLiteral(".pem")));
        const std::vector<QUrl> ocsp = PdfRevocation::OcspUris(certificate);
        ASSERT_EQ(ocsp.size(), 1u);
        const auto ocspReply = RevocationClient::Fetch(ocsp.at(0), PdfRevocation::OcspRequest(certificate, issuer));
        ASSERT_TRUE(ocspReply.has_value());
        const auto ocspAnswer = PdfRevocation::CheckOcsp(*ocspReply, certificate, issuer);
        // Having an answer and being revoked are separate matters: the good certificate must also
        // give a value, with Revoked false.
        ASSERT_TRUE(ocspAnswer.has_value());
        EXPECT_EQ(ocspAnswer->Revoked, revoked);

        const std::vector<QUrl> crl = PdfRevocation::CrlUris(certificate);
        ASSERT_EQ(crl.size(), 1u);
        const auto crlReply = RevocationClient::Fetch(crl.at(0), std::nullopt);
        ASSERT_TRUE(crlReply.has_value());
        const auto crlAnswer = PdfRevocation::CheckCrl(*crlReply, certificate, issuer);
        ASSERT_TRUE(crlAnswer.has_value());
        EXPECT_EQ(crlAnswer->Revoked, revoked);
    }
}

} // namespace
} // namespace lumivelle::signing
