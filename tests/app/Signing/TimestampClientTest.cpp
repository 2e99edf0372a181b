/*
 * Runs TimestampClient::Request against HTTP servers on this computer and checks the reply bytes
 * or the exact message a failure shows the user. Most tests go through MessageOf, which turns a
 * PdfException into its text so that success and failure compare as strings. The last test passes
 * Request to PdfSigner as its time-stamp callback, signs a small handmade PDF and has outside
 * programs examine the result.
 */
#include "app/Signing/TimestampClient.h"

#include "engine/PdfException.h"
#include "engine/signing/PdfSigner.h"
#include "engine/signing/X509Certificate.h"
#include "platform/core/Errors.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lumivelle::signing {
namespace {

using quorin::pdfengine::PdfException;
using vellix::testing::LoopbackHttpServer;
using vellix::testing::RunProgram;

// Catches PdfException only, so an exception of another type escapes and fails the test. A call
// that succeeds gives "(no error)", which the size test below relies on for accepted replies.
QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const PdfException &error) {
        return error.Message();
    }
    return QStringLiteral("(no error)");
}

TEST(TimestampClientTest, RefusesAddressesThatAreNotHttp)
{
    // Covers blank text, other schemes, an address without a scheme and, last, the right scheme
    // without a host. They all share one message.
    for (const char *address : {"", "   ", "ftp://tsa.example.com/", "file:///etc/passwd", "tsa/relative", "http://"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(MessageOf([address] { (void)TimestampClient::Request(QString::fromLatin1(address), "query"); }),
            QStringLiteral("Enter the time-stamping server's address (http:// or https://)."));
    }
}

TEST(TimestampClientTest, PostsTheQueryWithTheTimestampMediaTypesAndReturnsAnyReply)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Ok("not judged here", "text/html"); });
    // Gives an address as a user might type it: blanks around it and the scheme in capitals.
    // toUpper also changes the path, which is case-sensitive, so "/TSA" is turned back to "/tsa".
    const QString address = QStringLiteral("  ")
        + server.Url(QStringLiteral("/tsa")).toUpper().replace(QStringLiteral("/TSA"), QStringLiteral("/tsa"))
        + QStringLiteral(" ");
    EXPECT_EQ(TimestampClient::Request(address, "the query"), QByteArray("not judged here"));

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received.at(0).Method, QByteArray("POST"));
    EXPECT_EQ(received.at(0).Path, QByteArray("/tsa"));
    EXPECT_EQ(received.at(0).Body, QByteArray("the query"));
    EXPECT_EQ(received.at(0).Header("Content-Type"), QByteArray("application/timestamp-query"));
    EXPECT_EQ(received.at(0).Header("Accept"), QByteArray("application/timestamp-reply"));
}

TEST(TimestampClientTest, ReportsRefusalsAndUnreachableServers)
{
    LoopbackHttpServer failing([](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Ok("oops");
        reply.Status = 500;
        reply.Reason = "Internal Server Error";
        return reply;
    });
    EXPECT_EQ(MessageOf([&] { (void)TimestampClient::Request(failing.Url(), "q"); }),
        QStringLiteral("The time-stamping server answered 500 Internal Server Error."));

    // Nothing listens on port 1 of this computer: the connection is refused at once.
    EXPECT_TRUE(MessageOf([] {
        (void)TimestampClient::Request(QStringLiteral("http://127.0.0.1:1/"), "q");
    }).startsWith(QStringLiteral("The time-stamping server could not be reached: ")));

    LoopbackHttpServer slow([](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Ok("late");
        reply.Delay = std::chrono::seconds(5);
        return reply;
    });
    // The 300 milliseconds reappear in the expected message as "0.3 seconds", so the two must be
    // changed together.
    TimestampClient::SetTimeoutForTests(std::chrono::milliseconds(300));
    EXPECT_EQ(MessageOf([&] { (void)TimestampClient::Request(slow.Url(), "q"); }),
        QStringLiteral("The time-stamping server could not be reached: The request timed out after 0.3 seconds."));
    // There is no fixture here to restore the static time-out, and later tests would inherit the
    // short one. A failed EXPECT above does not skip this line.
    TimestampClient::SetTimeoutForTests(TimestampClient::Timeout);
}

// A reply larger than any time-stamp is abandoned as it arrives, whether or not its length was declared.
TEST(TimestampClientTest, AbandonsRepliesOverOneMebibyte)
{
    struct Case {
        const char *Name;
        qint64 Size;
        bool Declared;
        bool Accepted;
    };
    const Case cases[] = {{"ExactlyTheLimit", TimestampClient::MaxReplyBytes, true, true},
        {"DeclaredOneByteMore", TimestampClient::MaxReplyBytes + 1, true, false},
        {"UndeclaredAndGrowing", 3 * TimestampClient::MaxReplyBytes, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Reply reply;
            reply.Body = QByteArray(qsizetype(c.Size), 'x');
            // Without a declared length the client can only find out the size by counting what
            // arrives.
            reply.DeclaredLength = c.Declared ? std::optional<qint64>(c.Size) : std::nullopt;
            return reply;
        });
        const QString message = MessageOf([&server] { (void)TimestampClient::Request(server.Url(), "q"); });
        // At exactly the limit the body of x characters is accepted, as the client checks the size
        // but not whether the content is a time-stamp.
        EXPECT_EQ(message,
            c.Accepted ? QStringLiteral("(no error)")
                       : QStringLiteral("The time-stamping server's reply is too large to be a time-stamp."));
    }
}

// A redirect is followed to http(s) only, and a chain of them ends after a few steps rather than at the
// time-out.
TEST(TimestampClientTest, FollowsAFewRedirectsToHttpOnly)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &request) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Ok("token");
        if (request.Path == "/once") {
            // Status 307 keeps the method and body, so the query is posted again to the new
            // address. "/tsa" matches no branch and gets the plain "token" reply.
            reply.Status = 307;
            reply.Headers = {{"Location", "/tsa"}};
        } else if (request.Path.startsWith("/loop")) {
            reply.Status = 307;
            reply.Headers = {{"Location", "/loop" + QByteArray::number(request.Path.mid(5).toInt() + 1)}};
        } else if (request.Path == "/ftp") {
            reply.Status = 307;
            reply.Headers = {{"Location", "ftp://127.0.0.1/tsa"}};
        }
        return reply;
    });
    EXPECT_EQ(TimestampClient::Request(server.Url(QStringLiteral("/once")), "q"), QByteArray("token"));

    // Received keeps growing over the server's life and already holds "/once" and "/tsa", so the
    // loop's requests are counted as a difference.
    const qsizetype before = qsizetype(server.Received().size());
    EXPECT_TRUE(MessageOf([&server] {
        (void)TimestampClient::Request(server.Url(QStringLiteral("/loop0")), "q");
    }).startsWith(QStringLiteral("The time-stamping server could not be reached: ")));
    EXPECT_EQ(qsizetype(server.Received().size()) - before, 1 + 5); // the request and five redirects

    EXPECT_TRUE(MessageOf([&server] {
        (void)TimestampClient::Request(server.Url(QStringLiteral("/ftp")), "q");
    }).startsWith(QStringLiteral("The time-stamping server could not be reached: ")));
}

TEST(TimestampClientTest, SignatureGetsTheTimestampOfALoopbackAuthority)
{
    using namespace quorin::pdfengine::signing;
    vellix::testing::TestPki pki;
    pki.IssueLeaf(QStringLiteral("signer"), vellix::testing::TestPki::KeyKind::Ecdsa);
    pki.ExportPkcs12(QStringLiteral("signer"));
    const Pkcs12Contents signer = X509Certificate::FromPkcs12(
        pki.Read(QStringLiteral("signer.p12")), QString::fromLatin1(vellix::testing::TestPki::Pkcs12Password));
    LoopbackHttpServer tsa([&pki](const LoopbackHttpServer::Request &request) {
        return LoopbackHttpServer::Ok(pki.TimestampReply(request.Body), "application/timestamp-reply");
    });
    const QByteArray pdf
        = "%PDF-1.4\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n2 0 obj\n<</Type/Pages/Kids[3 0 R]"
          "/Count 1>>\nendobj\n3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>\nendobj\n";
    // The cross-reference table is appended straight after the objects, so its offset equals their
    // length. That number goes after startxref.
    const qsizetype xref = pdf.size();
    QByteArray file = pdf + "xref\n0 4\n0000000000 65535 f \n";
    for (const char *marker : {"1 0 obj", "2 0 obj", "3 0 obj"}) {
        // Each entry must be exactly 20 bytes: a ten-digit offset and ten more characters, line
        // end included. The header line takes 9 bytes, so object 1 gets "0000000009 00000 n ".
        file += QByteArray::number(pdf.indexOf(marker)).rightJustified(10, '0') + " 00000 n \n";
    }
    file += "trailer\n<</Size 4/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    const QByteArray signedPdf = PdfSigner::Sign(
        file, {}, signer.Certificate,
        [&tsa](const QByteArray &query) { return TimestampClient::Request(tsa.Url(), query); }, std::nullopt,
        signer.OtherCertificates);

    ASSERT_EQ(tsa.Received().size(), 1u);
    // The first capture is the length of the first signed range, the second the start of the next.
    // Between them lies the signature, which is not covered by itself.
    static const QRegularExpression range(QStringLiteral("/ByteRange \\[0 (\\d+) (\\d+) \\d+ *\\]"));
    const auto match = range.match(QString::fromLatin1(signedPdf));
    ASSERT_TRUE(match.hasMatch());
    const qint64 start = match.captured(1).toLongLong();
    // The gap holds hex digits between angle brackets, and both brackets are left out. With a
    // range of [0 100 500 ...] the gap is bytes 100 to 499, so 398 digits are read from byte 101.
    const QByteArray cms
        = PdfSigner::TrimDer(QByteArray::fromHex(signedPdf.mid(start + 1, match.captured(2).toLongLong() - start - 2)));
    pki.Write(QStringLiteral("signature.der"), cms);
    pki.Write(QStringLiteral("signed.pdf"), signedPdf);
    const QString printed = pki.OpenSsl({QStringLiteral("cms"), QStringLiteral("-cmsout"), QStringLiteral("-print"),
        QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), QStringLiteral("signature.der")});
    // The attribute's name in OpenSSL's listing shows that the token was really embedded in the
    // signature, not merely requested.
    EXPECT_TRUE(printed.contains(QStringLiteral("id-smime-aa-timeStampToken"))) << printed.toStdString();
    const QString report = RunProgram(QStringLiteral("pdfsig"), {pki.Path(QStringLiteral("signed.pdf"))}).Output;
    // pdfsig judges the whole signed file independently of the code under test, so a wrong byte
    // range or digest would show here.
    EXPECT_TRUE(report.contains(QStringLiteral("Signature is Valid."))) << report.toStdString();
}

} // namespace
} // namespace lumivelle::signing
