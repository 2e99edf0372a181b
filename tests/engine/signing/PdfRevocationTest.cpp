/*
 * Checks where revocation addresses are found in a certificate and when an OCSP answer or CRL
 * counts as proof about it. A test authority, shared by the suite, issues the certificates and
 * plays the responder: requests built by PdfRevocation go to it, and its replies go back through
 * CheckOcsp. A result without a value means the data says nothing usable, which is kept apart from
 * "not revoked". The last test covers the signature check itself.
 */
#include "engine/signing/PdfRevocation.h"

#include "engine/signing/X509Certificate.h"
#include "tests/support/TestPki.h"

#include <gtest/gtest.h>

namespace quorin::pdfengine::signing {
namespace {

using vellix::testing::TestPki;

class PdfRevocationTest : public ::testing::Test
{
protected:
    // "good" carries an OCSP and a CRL address, "revoked" carries neither, so this pair serves
    // both the address tests and the status tests.
    static void SetUpTestSuite()
    {
        pki = new TestPki();
        pki->IssueLeaf(QStringLiteral("good"), TestPki::KeyKind::Ecdsa, QStringLiteral("http://ocsp.example.com/"),
            QStringLiteral("http://crl.example.com/ca.crl"));
        pki->IssueLeaf(QStringLiteral("revoked"), TestPki::KeyKind::Ecdsa);
        // Revoked before any answer or CRL is requested, so both sources can report it.
        pki->Revoke(QStringLiteral("revoked"));
    }
    static void TearDownTestSuite()
    {
        delete pki;
        // Cleared so that the static pointer does not dangle after the suite.
        pki = nullptr;
    }

    // Reads the PEM file again on each call, so certificates issued within a test can be loaded
    // the same way.
    static X509Certificate Certificate(const QString &name)
    {
        return X509Certificate::FromEncoded(pki->Read(name + QStringLiteral(".pem")));
    }

    // Keeps the order of the addresses, because the callers compare whole lists.
    static QStringList Texts(const std::vector<QUrl> &urls)
    {
        QStringList texts;
        for (const QUrl &url : urls) {
            texts << url.toString();
        }
        return texts;
    }

    static inline TestPki *pki = nullptr;
};

TEST_F(PdfRevocationTest, FindsOnlyHttpAddressesOfResponderAndDistributionPoints)
{
    EXPECT_EQ(Texts(PdfRevocation::OcspUris(Certificate(QStringLiteral("good")))),
        QStringList {QStringLiteral("http://ocsp.example.com/")});
    EXPECT_EQ(Texts(PdfRevocation::CrlUris(Certificate(QStringLiteral("good")))),
        QStringList {QStringLiteral("http://crl.example.com/ca.crl")});
    EXPECT_TRUE(PdfRevocation::OcspUris(Certificate(QStringLiteral("revoked"))).empty());
    EXPECT_TRUE(PdfRevocation::CrlUris(Certificate(QStringLiteral("revoked"))).empty());

    // An OCSP address does exist here, but its scheme is ldap, so the result must be empty.
    pki->IssueLeaf(QStringLiteral("ldap"), TestPki::KeyKind::Ecdsa, QStringLiteral("ldap://directory.example.com/"));
    EXPECT_TRUE(PdfRevocation::OcspUris(Certificate(QStringLiteral("ldap"))).empty());

    // Several full names, found in order; the one that is not http(s) is left out.
    pki->IssueLeaf(QStringLiteral("points"), TestPki::KeyKind::Ecdsa, {},
        QStringLiteral("http://a.example.com/1.crl, URI:ftp://c.example.com/3.crl, "
                       "URI:http://b.example.com/2.crl"));
    EXPECT_EQ(Texts(PdfRevocation::CrlUris(Certificate(QStringLiteral("points")))),
        (QStringList {QStringLiteral("http://a.example.com/1.crl"), QStringLiteral("http://b.example.com/2.crl")}));
}

TEST_F(PdfRevocationTest, ReadsOcspAnswersSignedByTheIssuerOrItsDelegatedResponder)
{
    const X509Certificate issuer = Certificate(QStringLiteral("ca"));
    // Five seconds of slack, because OCSP times carry whole seconds and could otherwise seem to
    // lie before the request.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    // The issuer may sign answers itself or through a certificate it issued for that purpose; both
    // have to be accepted.
    for (const QString &responder : {QStringLiteral("ca"), QStringLiteral("ocsp")}) {
        SCOPED_TRACE(responder.toStdString());
        const X509Certificate good = Certificate(QStringLiteral("good"));
        // A full round trip: the request is built for this certificate, answered by the authority,
        // then checked against the same certificate and issuer.
        const auto goodAnswer = PdfRevocation::CheckOcsp(
            pki->OcspResponse(PdfRevocation::OcspRequest(good, issuer), responder), good, issuer);
        // Fatal, as the optional is dereferenced below.
        ASSERT_TRUE(goodAnswer.has_value());
        EXPECT_FALSE(goodAnswer->Revoked);
        EXPECT_TRUE(goodAnswer->FromOcsp);
        EXPECT_GE(goodAnswer->IssuedAt, before);
        EXPECT_FALSE(goodAnswer->RevokedAt.has_value());

        const X509Certificate revoked = Certificate(QStringLiteral("revoked"));
        const auto revokedAnswer = PdfRevocation::CheckOcsp(
            pki->OcspResponse(PdfRevocation::OcspRequest(revoked, issuer), responder), revoked, issuer);
        ASSERT_TRUE(revokedAnswer.has_value());
        EXPECT_TRUE(revokedAnswer->Revoked);
        EXPECT_TRUE(revokedAnswer->RevokedAt.has_value());
    }
}

TEST_F(PdfRevocationTest, MatchesAnswersWithSha256CertificateIds)
{
    // openssl's own request with SHA-256 hashes; the responder answers in kind.
    pki->OpenSsl({QStringLiteral("ocsp"), QStringLiteral("-issuer"), QStringLiteral("ca.pem"),
        QStringLiteral("-sha256"), QStringLiteral("-cert"), QStringLiteral("revoked.pem"), QStringLiteral("-no_nonce"),
        QStringLiteral("-reqout"), QStringLiteral("sha256-request.der")});
    const QByteArray response = pki->OcspResponse(pki->Read(QStringLiteral("sha256-request.der")));
    // The answer identifies the certificate by SHA-256 hashes, so matching must use the algorithm
    // named in the answer, not a fixed one.
    const auto answer
        = PdfRevocation::CheckOcsp(response, Certificate(QStringLiteral("revoked")), Certificate(QStringLiteral("ca")));
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->Revoked);
}

TEST_F(PdfRevocationTest, GivesNoAnswerForOcspDataThatDoesNotSpeakForTheCertificate)
{
    const X509Certificate issuer = Certificate(QStringLiteral("ca"));
    const X509Certificate good = Certificate(QStringLiteral("good"));
    // A valid answer about "good", reused below with a wrong issuer, with another certificate and
    // cut in half, so that one thing at a time is at fault.
    const QByteArray response = pki->OcspResponse(PdfRevocation::OcspRequest(good, issuer));
    // The time-stamping certificate is not in the authority's database: its status is unknown.
    const X509Certificate unlisted = Certificate(QStringLiteral("tsa"));
    const QByteArray unknown = pki->OcspResponse(PdfRevocation::OcspRequest(unlisted, issuer));
    // A responder the issuer did not delegate (no OCSP-signing usage): a leaf signs the answer.
    const QByteArray undelegated = pki->OcspResponse(PdfRevocation::OcspRequest(good, issuer), QStringLiteral("good"));

    // "Unknown" must not be read as "not revoked": it gives no value at all.
    EXPECT_FALSE(PdfRevocation::CheckOcsp(unknown, unlisted, issuer).has_value());
    EXPECT_FALSE(PdfRevocation::CheckOcsp(undelegated, good, issuer).has_value());
    EXPECT_FALSE(PdfRevocation::CheckOcsp(response, good, Certificate(QStringLiteral("root"))).has_value());
    // The answer is properly signed but speaks of "good", so it must not clear the revoked
    // certificate.
    EXPECT_FALSE(PdfRevocation::CheckOcsp(response, Certificate(QStringLiteral("revoked")), issuer).has_value());
    EXPECT_FALSE(PdfRevocation::CheckOcsp(QByteArray::fromHex("30030a0103"), good, issuer).has_value()); // TryLater
    EXPECT_FALSE(PdfRevocation::CheckOcsp(response.left(response.size() / 2), good, issuer).has_value());
    // A reply that reports just a status contains no basic response to extract.
    EXPECT_FALSE(PdfRevocation::BasicResponse(QByteArray::fromHex("30030a0103")).has_value());
    EXPECT_TRUE(PdfRevocation::BasicResponse(response).has_value());
}

TEST_F(PdfRevocationTest, ReadsTheIssuersCrlOnly)
{
    const X509Certificate issuer = Certificate(QStringLiteral("ca"));
    // One list serves both lookups: a certificate missing from it is not revoked, one listed in it
    // is.
    const QByteArray crl = pki->Crl();
    const auto good = PdfRevocation::CheckCrl(crl, Certificate(QStringLiteral("good")), issuer);
    ASSERT_TRUE(good.has_value());
    EXPECT_FALSE(good->Revoked);
    EXPECT_FALSE(good->FromOcsp);
    const auto revoked = PdfRevocation::CheckCrl(crl, Certificate(QStringLiteral("revoked")), issuer);
    ASSERT_TRUE(revoked.has_value());
    EXPECT_TRUE(revoked->Revoked);
    // The time of issue belongs to the list, so it is the same for both certificates.
    EXPECT_EQ(revoked->IssuedAt, good->IssuedAt);
    ASSERT_TRUE(revoked->RevokedAt.has_value());
    // The revocation has to precede the list; one second is allowed for times kept in whole
    // seconds.
    EXPECT_LE(*revoked->RevokedAt, revoked->IssuedAt.addSecs(1));

    EXPECT_FALSE(
        PdfRevocation::CheckCrl(crl, Certificate(QStringLiteral("good")), Certificate(QStringLiteral("root"))));
    QByteArray tampered = crl;
    // Flips the lowest bit of the tenth byte from the end. A CRL ends with its signature, so the
    // entries stay as they were and only verification can reject it.
    tampered[tampered.size() - 10] = char(tampered.at(tampered.size() - 10) ^ 0x01);
    EXPECT_FALSE(PdfRevocation::CheckCrl(tampered, Certificate(QStringLiteral("good")), issuer));
    EXPECT_FALSE(PdfRevocation::CheckCrl(QByteArray("junk"), Certificate(QStringLiteral("good")), issuer));
}

TEST_F(PdfRevocationTest, VerifyRefusesUnknownAlgorithmsAndWrongKeyTypes)
{
    const X509Certificate rsa = Certificate(QStringLiteral("ca"));
    EXPECT_FALSE(PdfRevocation::Verify(rsa, QStringLiteral("1.2.840.113549.1.1.10"), "data", "signature")); // PSS
    // This identifier stands for ECDSA with SHA-256, which does not fit the RSA key, so the result
    // must be false instead of an error.
    EXPECT_FALSE(PdfRevocation::Verify(rsa, QStringLiteral("1.2.840.10045.4.3.2"), "data", "signature"));
    // Here algorithm and key type agree, RSA with SHA-256, so it is the made-up signature that has
    // to be refused.
    EXPECT_FALSE(PdfRevocation::Verify(rsa, QStringLiteral("1.2.840.113549.1.1.11"), "data", "signature"));
}

} // namespace
} // namespace quorin::pdfengine::signing
