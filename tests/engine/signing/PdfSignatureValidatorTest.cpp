/*
 * Checks how signatures in a PDF are judged: whether they are intact, whose chain they rest on,
 * which time-stamp they carry and what was appended after them. Suite setup builds a throwaway
 * certificate authority, a second one that serves as a stranger, and an NSS database. Tests sign a
 * one-page PDF in memory, often alter or extend the bytes, and pass the result with a list of
 * roots to the validator. Several verdicts are compared with those of the external pdfsig tool, so
 * the suite needs openssl, certutil, pdfsig and qpdf to run. Further tests cover stored revocation
 * data, adding long-term validation data and date parsing.
 */
#include "engine/signing/PdfSignatureValidator.h"

#include "engine/PdfException.h"
#include "engine/signing/PdfLongTermValidation.h"

#include "engine/signing/PdfSigner.h"
#include "engine/signing/PdfValidationStore.h"
#include "engine/signing/X509Certificate.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/signing/SigningTestFiles.h"
#include "tests/engine/writing/WritingTestSupport.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quorin::pdfengine::signing {
namespace {

using namespace vellix::testing;
using namespace vellix::testing::signing;
using vellix::testing::writing::OnePagePdf;
using vellix::testing::writing::QpdfInspect;

// The authorities and the NSS database are static and shared by the tests of the suite, because
// making keys is slow. A test that needs another leaf issues it under a name of its own, such as
// "revoked", "ltv" or "offline", so it does not disturb the leaves made in setup.
class PdfSignatureValidatorTest : public ::testing::Test
{
protected:
    // Order matters here: a leaf must be issued before it can be exported, and the first authority
    // must exist before its root is imported into the NSS database. The ASSERT macros leave just
    // this function when a tool fails.
    static void SetUpTestSuite()
    {
        pki = new TestPki();
        pki->IssueLeaf(QStringLiteral("signer"), TestPki::KeyKind::Rsa);
        pki->ExportPkcs12(QStringLiteral("signer"));
        // This certificate is made outside the authority, so its chain begins and ends with itself
        // and no root offered by the tests can vouch for it.
        pki->OpenSsl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("self.key"),
            QStringLiteral("-out"), QStringLiteral("self.pem"), QStringLiteral("-subj"),
            QStringLiteral("/CN=Vellix Self Signed"), QStringLiteral("-days"), QStringLiteral("30")});
        // The bundle is packed by hand since the authority did not issue this certificate. It has
        // to use the same password as the exported leaves, because Sign opens each bundle with
        // TestPki::Pkcs12Password.
        pki->OpenSsl(
            {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), QStringLiteral("self.key"),
                QStringLiteral("-in"), QStringLiteral("self.pem"), QStringLiteral("-out"), QStringLiteral("self.p12"),
                QStringLiteral("-passout"), QStringLiteral("pass:") + QString::fromLatin1(TestPki::Pkcs12Password)});
        // Signing with a leaf that is already past its end date gives a signing time outside the
        // validity period without touching the clock.
        pki->IssueExpiredLeaf(QStringLiteral("expired"));
        pki->ExportPkcs12(QStringLiteral("expired"));
        otherPki = new TestPki();
        nss = new QTemporaryDir();
        // The "sql:" prefix selects the SQLite form of an NSS database. PdfsigVerdict builds the
        // same prefix and path; if the two differed, pdfsig would not find the imported root.
        const QString database = QStringLiteral("sql:") + nss->path();
        // Creates the database with an empty password, so that neither certutil nor pdfsig stops
        // to ask for one.
        ASSERT_EQ(RunProgram(QStringLiteral("certutil"),
                      {QStringLiteral("-N"), QStringLiteral("-d"), database, QStringLiteral("--empty-password")})
                      .ExitCode,
            0);
        // The trust flags "C,C,C" mark the root as a trusted issuer in all three NSS trust
        // categories. Without them the certificate would be stored but would not anchor a chain.
        ASSERT_EQ(RunProgram(QStringLiteral("certutil"),
                      {QStringLiteral("-A"), QStringLiteral("-d"), database, QStringLiteral("-n"),
                          QStringLiteral("Vellix Test Root"), QStringLiteral("-t"), QStringLiteral("C,C,C"),
                          QStringLiteral("-i"), pki->Path(QStringLiteral("root.pem"))})
                      .ExitCode,
            0);
    }
    // Deleting the temporary directory object also removes the NSS database from disk. The
    // pointers are reset so that a repeated run of the suite starts from null again.
    static void TearDownTestSuite()
    {
        delete nss;
        nss = nullptr;
        delete otherPki;
        otherPki = nullptr;
        delete pki;
        pki = nullptr;
    }

    // Signs with the key in "<name>.p12", so the leaf must have been exported under that name
    // first. The other certificates of the bundle are handed to the signer too, which lets a
    // validator build the chain from the leaf to a root. An empty timestamp callback gives a
    // signature without a time-stamp.
    static QByteArray Sign(const QString &name, const QByteArray &pdf, const PdfSignRequest &request = {},
        const PdfSigner::TimestampCallback &timestamp = {})
    {
        const Pkcs12Contents signer = X509Certificate::FromPkcs12(
            pki->Read(name + QStringLiteral(".p12")), QString::fromLatin1(TestPki::Pkcs12Password));
        return PdfSigner::Sign(pdf, request, signer.Certificate, timestamp, std::nullopt, signer.OtherCertificates);
    }

    // Holds just the root of the first authority. The self-signed certificate and the second
    // authority's root are left out, and the tests of untrusted chains rely on that.
    static std::vector<X509Certificate> Roots()
    {
        return {X509Certificate::FromEncoded(pki->Read(QStringLiteral("root.pem")))};
    }

    // pdfsig's verdict on the signature bytes of every signature, in file order.
    static std::vector<bool> IntactByPdfsig(const QByteArray &pdf)
    {
        // The directory must live until pdfsig has finished, since the file it reads lies inside;
        // both go when the function returns.
        QTemporaryDir dir;
        const ProgramResult report
            = RunProgram(QStringLiteral("pdfsig"), {WriteTestFile(dir, QStringLiteral("signed.pdf"), pdf)});
        std::vector<bool> out;
        for (const QString &line : report.Output.split(QLatin1Char('\n'))) {
            // A signature for which pdfsig prints no such line adds no entry, so the result can be
            // shorter than the list of signatures and at(0) throws when there is none. Fixtures
            // that pdfsig may not judge therefore turn the comparison off.
            if (line.contains(QStringLiteral("Signature Validation:"))) {
                out.push_back(line.contains(QStringLiteral("Signature is Valid.")));
            }
        }
        return out;
    }

    // pdfsig's coverage, "Signature Validation" and "Certificate Validation" lines of the first signature,
    // judged against a private NSS database that trusts the test root.
    static QStringList PdfsigVerdict(const QByteArray &pdf)
    {
        QTemporaryDir dir;
        // The option "-no-ocsp" keeps pdfsig from asking a responder over the network, so its
        // verdict rests on the local database alone.
        const ProgramResult report = RunProgram(QStringLiteral("pdfsig"),
            {QStringLiteral("-nssdir"), QStringLiteral("sql:") + nss->path(), QStringLiteral("-no-ocsp"),
                WriteTestFile(dir, QStringLiteral("signed.pdf"), pdf)});
        QStringList out;
        for (const QString &line : report.Output.split(QLatin1Char('\n'))) {
            const QString text = line.trimmed();
            // Lines of a later signature would otherwise be mixed into the list, for instance when
            // a second signature was appended as the later change.
            if (text.startsWith(QStringLiteral("Signature #2"))) {
                break;
            }
            // The looser match on "document signed" catches both "Total document signed" and "Not
            // total document signed". The lines are kept in the order pdfsig prints them, and the
            // expected lists depend on it.
            if (text.startsWith(QStringLiteral("- Signature Validation:"))
                || text.startsWith(QStringLiteral("- Certificate Validation:"))
                || text.contains(QStringLiteral("document signed"))) {
                // Drops the leading "- ", so "- Total document signed" becomes "Total document
                // signed".
                out.append(text.mid(2));
            }
        }
        return out;
    }

    // Being static, the pointer can be used in lambdas without a capture, as the time-stamp
    // callbacks do. It is valid from SetUpTestSuite until TearDownTestSuite.
    static inline TestPki *pki = nullptr;
    static inline TestPki *otherPki = nullptr; // an authority the tests never trust
    static inline QTemporaryDir *nss = nullptr;
};

// Rewrites the first signature's byte range in place (the signer pads it to a fixed width).
QByteArray WithByteRange(QByteArray pdf, const QString &range)
{
    // The present numbers are read back from the file to rebuild the exact text to search for,
    // with single spaces and without the padding behind the bracket.
    const SignatureOnFile signature = SignaturesOf(pdf).at(0);
    const QByteArray old = QStringLiteral("[0 %1 %2 %3]")
                               .arg(signature.ByteRange[1])
                               .arg(signature.ByteRange[2])
                               .arg(signature.ByteRange[3])
                               .toLatin1();
    const qsizetype at = pdf.indexOf(old);
    // The terminating zero of the placeholder is not part of the field in the file, hence the
    // minus one.
    const qsizetype width = qsizetype(sizeof PdfSigner::ByteRangePlaceholder) - 1;
    // Replacing the full padded width with text of the same width leaves all later bytes where
    // they were. Were the length to change, the offsets in the cross-reference table and the
    // signature's own range would be off, and a test would fail for another reason than the one it
    // is about. The new range must fit the width, because leftJustified does not shorten longer
    // text.
    pdf.replace(at, width, range.toLatin1().leftJustified(width, ' '));
    return pdf;
}

// Changes the first occurrence only. Callers pass texts of equal length so that offsets stay put:
// "(Approved)" and "(Rejected)" are both 10 bytes, and "/adbe.x509.rsa_sha1 " has a trailing space
// to reach the 20 bytes of "/adbe.pkcs7.detached".
QByteArray Replaced(QByteArray pdf, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = pdf.indexOf(from);
    EXPECT_GE(at, 0);
    pdf.replace(at, from.size(), to);
    return pdf;
}

// One variation of a shared signed file with the verdict it should get. DetailStart is compared as
// a prefix, and PdfsigIntact is ignored when CheckPdfsig is false. Some Make functions refer to
// local variables of the test, so a fixture must not outlive it.
struct Fixture {
    const char *Name;
    std::function<QByteArray(const QByteArray &signedPdf)> Make;
    PdfSignatureStatus Status;
    QString DetailStart;
    bool PdfsigIntact; // what pdfsig says of the signature bytes, where it judges them
    bool CheckPdfsig = true;
};

TEST_F(PdfSignatureValidatorTest, EachFixtureGivesItsStatusAndDetail)
{
    const QByteArray signedPdf
        = Sign(QStringLiteral("signer"), OnePagePdf(), PdfSignRequest {.Reason = QStringLiteral("Approved")});
    // The byte range is [0, start, end, rest]: the first part covers the bytes before the
    // signature contents, the second those from the end of the contents on. In a file of 1000
    // bytes with the contents at 400 to 700 it reads [0 400 700 300], and the cases below shift
    // these numbers by one.
    const SignatureOnFile signature = SignaturesOf(signedPdf).at(0);
    const qint64 start = signature.ByteRange[1];
    const qint64 end = signature.ByteRange[2];
    const qint64 length = signedPdf.size();
    const std::vector<Fixture> fixtures {
        {"valid", [](const QByteArray &pdf) { return pdf; }, PdfSignatureStatus::Valid,
            QStringLiteral("The certificate chains to a trusted root."), true},
        {"tampered", [](const QByteArray &pdf) { return Replaced(pdf, "(Approved)", "(Rejected)"); },
            PdfSignatureStatus::Invalid, QStringLiteral("The signed content was changed or the signature is damaged."),
            false},
        {"annotation appended",
            [](const QByteArray &pdf) {
                // The later change is itself a signature, appended in a field of its own. The
                // first one stays valid, since the bytes it covers are unchanged, but it no longer
                // reaches the end of the file.
                return Sign(QStringLiteral("signer"), pdf, PdfSignRequest {.FieldName = QStringLiteral("Later")});
            },
            PdfSignatureStatus::Valid, QStringLiteral("The certificate chains to a trusted root."), true},
        {"unsupported format",
            [](const QByteArray &pdf) { return Replaced(pdf, "/adbe.pkcs7.detached", "/adbe.x509.rsa_sha1 "); },
            PdfSignatureStatus::Unsupported,
            QStringLiteral("The adbe.x509.rsa_sha1 signature format is not checked by this app."), false, false},
        {"gap one byte early",
            [&](const QByteArray &pdf) {
                // In the example this gives [0 399 700 300]: byte 399 lies before the contents yet
                // is covered by neither part, so it could change unnoticed.
                return WithByteRange(pdf, QStringLiteral("[0 %1 %2 %3]").arg(start - 1).arg(end).arg(length - end));
            },
            PdfSignatureStatus::Invalid, QStringLiteral("The byte range of the signature does not fit the file."),
            false, false},
        {"gap wrapping more than the contents",
            [&](const QByteArray &pdf) {
                // The mirror case, [0 400 701 299]: the range still ends at 1000, but byte 700
                // after the contents is left out.
                return WithByteRange(pdf, QStringLiteral("[0 %1 %2 %3]").arg(start).arg(end + 1).arg(length - end - 1));
            },
            PdfSignatureStatus::Invalid, QStringLiteral("The byte range of the signature does not fit the file."),
            false, false},
        {"second range before the first ends",
            [](const QByteArray &pdf) { return WithByteRange(pdf, QStringLiteral("[0 100 50 10]")); },
            PdfSignatureStatus::Invalid, QStringLiteral("The byte range of the signature does not fit the file."),
            false, false},
        {"range past the end",
            [&](const QByteArray &pdf) {
                // Here [0 400 700 301] would end at 1001, one byte past the file. The sum of
                // offset and length has to be checked, not the offset alone.
                return WithByteRange(pdf, QStringLiteral("[0 %1 %2 %3]").arg(start).arg(end).arg(length - end + 1));
            },
            PdfSignatureStatus::Invalid, QStringLiteral("The byte range of the signature does not fit the file."),
            false, false},
    };
    for (const Fixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.Name);
        // Each case starts from the same signed bytes, so no alteration carries over into the
        // next.
        const QByteArray pdf = fixture.Make(signedPdf);
        const std::vector<PdfSignatureInfo> infos = PdfSignatureValidator::Validate(pdf, std::nullopt, Roots());
        ASSERT_GE(infos.size(), 1u);
        const PdfSignatureInfo &info = infos.at(0);
        EXPECT_EQ(info.Status, fixture.Status);
        EXPECT_TRUE(info.Detail.startsWith(fixture.DetailStart)) << info.Detail.toStdString();
        // The name is pinned only where there are two signatures. It shows that index 0 is the
        // older signature and not the appended "Later".
        EXPECT_EQ(info.FieldName, infos.size() == 1 ? info.FieldName : QStringLiteral("Signature1"));
        const QByteArray name(fixture.Name);
        // Coverage depends on the range and not on the digest, which is why the tampered file
        // still counts as covered. The unsupported format expects false even though its range was
        // not altered.
        EXPECT_EQ(info.CoversWholeFile, name == "valid" || name == "tampered");
        // An unsupported signature is still checked for later changes; nothing came after it.
        EXPECT_EQ(info.OnlyValidationDataAfter, name == "unsupported format");
        if (fixture.CheckPdfsig) {
            EXPECT_EQ(IntactByPdfsig(pdf).at(0), fixture.PdfsigIntact);
        }
    }
}

TEST_F(PdfSignatureValidatorTest, ValidSignatureReportsWhoWhenAndWhatItCovers)
{
    const QByteArray signedPdf = Sign(QStringLiteral("signer"), OnePagePdf(),
        PdfSignRequest {.Reason = QStringLiteral("Approved"), .Location = QStringLiteral("Bern")},
        [](const QByteArray &query) { return pki->TimestampReply(query); });
    // Taken after signing and moved back a minute, so that the signing and time-stamp times, which
    // fell moments earlier, still compare as later.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);

    const std::vector<PdfSignatureInfo> infos = PdfSignatureValidator::Validate(signedPdf, std::nullopt, Roots());

    ASSERT_EQ(infos.size(), 1u);
    const PdfSignatureInfo &info = infos.at(0);
    EXPECT_EQ(info.Status, PdfSignatureStatus::Valid);
    EXPECT_EQ(info.Signer, QStringLiteral("signer"));
    EXPECT_FALSE(info.Issuer.isEmpty());
    EXPECT_EQ(info.Reason, QStringLiteral("Approved"));
    EXPECT_EQ(info.Location, QStringLiteral("Bern"));
    EXPECT_EQ(info.SubFilter, QStringLiteral("adbe.pkcs7.detached"));
    EXPECT_TRUE(info.CoversWholeFile);
    // False here although nothing else was added: a supported signature that covers the whole file
    // does not set this flag.
    EXPECT_FALSE(info.OnlyValidationDataAfter);
    // Pages count from zero, so this is the first page.
    EXPECT_EQ(info.Page, 0);
    ASSERT_TRUE(info.SigningTime.has_value());
    EXPECT_GT(*info.SigningTime, before);
    EXPECT_TRUE(info.TimestampValid);
    EXPECT_EQ(info.TimestampAuthority, QStringLiteral("Vellix Test Time-Stamping"));
    ASSERT_TRUE(info.TimestampTime.has_value());
    EXPECT_GT(*info.TimestampTime, before);
    EXPECT_TRUE(info.CertificateNotAfter.has_value());
    // The file carries no stored validation data, hence the revocation state stays at NotChecked
    // instead of turning into a fault.
    EXPECT_FALSE(info.HasValidationData);
    EXPECT_EQ(info.Revocation, PdfRevocationStatus::NotChecked);
}

TEST_F(PdfSignatureValidatorTest, UntrustedChainsAndTimestampsAreNotTrusted)
{
    const QByteArray selfSigned = Sign(QStringLiteral("self"), OnePagePdf());
    const PdfSignatureInfo self = PdfSignatureValidator::Validate(selfSigned, std::nullopt, Roots()).at(0);
    EXPECT_EQ(self.Status, PdfSignatureStatus::ValidUntrusted);
    EXPECT_TRUE(self.Detail.contains(QStringLiteral("self-signed"))) << self.Detail.toStdString();
    EXPECT_EQ(IntactByPdfsig(selfSigned).at(0), true);

    // Without the test root neither the signer nor the time-stamping authority is trusted, so the
    // token's time is shown but not vouched for.
    const QByteArray stamped = Sign(
        QStringLiteral("signer"), OnePagePdf(), {}, [](const QByteArray &query) { return pki->TimestampReply(query); });
    // No roots are passed, unlike in the call above, so even the leaf of the test authority ends
    // as ValidUntrusted.
    const PdfSignatureInfo untrusted = PdfSignatureValidator::Validate(stamped).at(0);
    EXPECT_EQ(untrusted.Status, PdfSignatureStatus::ValidUntrusted);
    EXPECT_FALSE(untrusted.Detail.isEmpty());
    EXPECT_FALSE(untrusted.TimestampValid);
    // The two flags differ on purpose: genuine means that the token belongs to this signature,
    // valid that its authority is trusted as well.
    EXPECT_TRUE(untrusted.TimestampGenuine);
    EXPECT_EQ(untrusted.TimestampAuthority, QStringLiteral("Vellix Test Time-Stamping"));
    EXPECT_TRUE(untrusted.TimestampTime.has_value());
}

// The file with one byte of the first signature's time-stamp imprint changed: the token no longer belongs
// to the signature, which stays intact since its time-stamp lies outside what the signer signed.
QByteArray WithForeignTimestampImprint(const QByteArray &pdf)
{
    // A time-stamp token holds a hash of the signature value, here SHA-256. Computing it again
    // gives the bytes to look for inside the token.
    const QByteArray imprint
        = QCryptographicHash::hash(SignatureValueOf(SignaturesOf(pdf).at(0).Cms), QCryptographicHash::Sha256);
    QByteArray other = imprint;
    // Flipping the lowest bit changes one hex digit, for example 3a to 3b, and keeps the length,
    // so the structure around the imprint still parses.
    other[0] = char(other[0] ^ 0x01);
    // The signature contents stand in the file as hex digits. Both letter cases are tried, so the
    // helper does not depend on the one the signer writes.
    for (const bool upper : {false, true}) {
        const QByteArray from = upper ? imprint.toHex().toUpper() : imprint.toHex();
        if (pdf.contains(from)) {
            return Replaced(pdf, from, upper ? other.toHex().toUpper() : other.toHex());
        }
    }
    // Records a failure but does not stop the test; the unchanged file is returned so that the
    // caller can go on.
    ADD_FAILURE() << "the imprint is not in the file";
    return pdf;
}

// The expected state of the time-stamp, from which the loop below derives three flags. None has no
// time at all, Trusted is genuine and valid, NotTrusted is genuine only, and NoMatch still shows a
// time but is neither.
enum class Stamp { None, Trusted, NotTrusted, NoMatch };

// Unlike a Fixture, each case builds its own file from nothing and has its Detail compared in
// full.
struct VerdictCase {
    const char *Name;
    std::function<QByteArray()> Make;
    PdfSignatureStatus Status;
    QString Detail;
    Stamp Timestamp;
    bool ExpiredWhenSigned;
    QStringList Pdfsig; // pdfsig's coverage, signature and (where it judges it) certificate lines
};

TEST_F(PdfSignatureValidatorTest, VerdictsAgreeWithPdfsig)
{
    // Returns a function that signs when called, so a case is not built until its turn in the
    // loop. The authority pointer is captured by value because the outer call has returned by
    // then.
    const auto stamped = [](TestPki *authority) {
        return [authority] {
            return Sign(QStringLiteral("signer"), OnePagePdf(), {},
                [authority](const QByteArray &query) { return authority->TimestampReply(query); });
        };
    };
    const QString trusted = QStringLiteral("The certificate chains to a trusted root.");
    const QString intact = QStringLiteral("Signature Validation: Signature is Valid.");
    const QString whole = QStringLiteral("Total document signed");
    const std::vector<VerdictCase> cases {
        {"valid CA-issued", [] { return Sign(QStringLiteral("signer"), OnePagePdf()); }, PdfSignatureStatus::Valid,
            trusted, Stamp::None, false, {whole, intact}},
        {"self-signed", [] { return Sign(QStringLiteral("self"), OnePagePdf()); }, PdfSignatureStatus::ValidUntrusted,
            QStringLiteral("The certificate is self-signed and not trusted on this computer."), Stamp::None, false,
            {whole, intact, QStringLiteral("Certificate Validation: Certificate issuer isn't Trusted.")}},
        {"tampered byte",
            [] {
                return Replaced(Sign(QStringLiteral("signer"), OnePagePdf(), {.Reason = QStringLiteral("Approved")}),
                    "(Approved)", "(Rejected)");
            },
            PdfSignatureStatus::Invalid, QStringLiteral("The signed content was changed or the signature is damaged."),
            Stamp::None, false, {whole, QStringLiteral("Signature Validation: Digest Mismatch.")}},
        {"changed after signing",
            [] {
                // The inner call makes the signature under test, the outer one appends the later
                // change. Only the first signature is compared, by the validator's at(0) and by
                // PdfsigVerdict alike.
                return Sign(QStringLiteral("signer"), Sign(QStringLiteral("signer"), OnePagePdf()),
                    {.FieldName = QStringLiteral("Later")});
            },
            PdfSignatureStatus::Valid, trusted, Stamp::None, false,
            {QStringLiteral("Not total document signed"), intact}},
        {"time-stamped by an untrusted authority", stamped(otherPki), PdfSignatureStatus::Valid, trusted,
            Stamp::NotTrusted, false, {whole, intact}},
        {"time-stamped by a trusted authority", stamped(pki), PdfSignatureStatus::Valid, trusted, Stamp::Trusted, false,
            {whole, intact}},
        {"time-stamp of another signature", [&] { return WithForeignTimestampImprint(stamped(pki)()); },
            PdfSignatureStatus::Valid, trusted, Stamp::NoMatch, false, {whole, intact}},
        {"expired certificate", [] { return Sign(QStringLiteral("expired"), OnePagePdf()); },
            PdfSignatureStatus::ValidUntrusted,
            QStringLiteral("A certificate of the chain had expired at the time of signing."), Stamp::None, true,
            {whole, intact, QStringLiteral("Certificate Validation: Certificate has Expired")}},
    };
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray pdf = c.Make();
        const PdfSignatureInfo info = PdfSignatureValidator::Validate(pdf, std::nullopt, Roots()).at(0);
        EXPECT_EQ(info.Status, c.Status);
        EXPECT_EQ(info.Detail, c.Detail);
        // The library's own words are kept apart, for the log and the details disclosure.
        EXPECT_EQ(info.Diagnostics.isEmpty(), c.Status == PdfSignatureStatus::Valid) << info.Diagnostics.toStdString();
        // A token that belongs to another signature still shows its time, so the presence of a
        // time proves nothing by itself. The authority is named only for a genuine token.
        EXPECT_EQ(info.TimestampTime.has_value(), c.Timestamp != Stamp::None);
        EXPECT_EQ(info.TimestampValid, c.Timestamp == Stamp::Trusted);
        EXPECT_EQ(info.TimestampGenuine, c.Timestamp == Stamp::Trusted || c.Timestamp == Stamp::NotTrusted);
        EXPECT_EQ(
            info.TimestampAuthority, info.TimestampGenuine ? QStringLiteral("Vellix Test Time-Stamping") : QString());
        // The next line reads two of these optionals, so the test stops here when one is empty.
        ASSERT_TRUE(info.SigningTime && info.CertificateNotBefore && info.CertificateNotAfter);
        // Expiry is measured at the signing time. Only the case signed with the expired leaf lies
        // past the end date.
        EXPECT_EQ(*info.SigningTime > *info.CertificateNotAfter, c.ExpiredWhenSigned);
        // pdfsig 22.12 reads the test authority's chain, which NSS's own vfychain accepts, as "Unknown issue
        // with Certificate", so its certificate line is compared only where it names a fault.
        EXPECT_EQ(PdfsigVerdict(pdf).mid(0, c.Pdfsig.size()), c.Pdfsig);
    }
}

TEST_F(PdfSignatureValidatorTest, ExplanationsDoNotDependOnTheRootsOffered)
{
    const QByteArray selfSigned = Sign(QStringLiteral("self"), OnePagePdf());
    const QByteArray issued = Sign(QStringLiteral("signer"), OnePagePdf());
    // The root of the second authority, which issued neither of the two signers.
    const std::vector<X509Certificate> unrelated {
        X509Certificate::FromEncoded(otherPki->Read(QStringLiteral("root.pem")))};
    // Even the list holding the real root must not change the wording, since that root did not
    // issue the self-signed certificate.
    for (const std::vector<X509Certificate> &roots : {std::vector<X509Certificate> {}, unrelated, Roots()}) {
        EXPECT_EQ(PdfSignatureValidator::Validate(selfSigned, std::nullopt, roots).at(0).Detail,
            QStringLiteral("The certificate is self-signed and not trusted on this computer."));
    }
    // The real root is left out because it would make this chain valid and so give another
    // explanation.
    for (const std::vector<X509Certificate> &roots : {std::vector<X509Certificate> {}, unrelated}) {
        const PdfSignatureInfo info = PdfSignatureValidator::Validate(issued, std::nullopt, roots).at(0);
        EXPECT_EQ(info.Detail, QStringLiteral("The certificate does not chain to a root trusted on this computer."));
        EXPECT_FALSE(info.Diagnostics.isEmpty());
    }
}

// An unsigned file is an ordinary input for the validator and raises no exception.
// PdfLongTermValidation::Add, in contrast, throws for the same file, as a test below shows.
TEST_F(PdfSignatureValidatorTest, ADocumentWithoutSignaturesGivesAnEmptyList)
{
    EXPECT_TRUE(PdfSignatureValidator::Validate(OnePagePdf()).empty());
}

TEST_F(PdfSignatureValidatorTest, StoredRevocationDataJudgesTheChainAtTheTrustedTime)
{
    // The leaf has to be revoked before the CRL is fetched for the store below, or the list would
    // not name it.
    pki->IssueLeaf(QStringLiteral("revoked"), TestPki::KeyKind::Rsa);
    pki->Revoke(QStringLiteral("revoked"));
    // The signer comes first and its issuer second. The CRL comes from that issuer, so the
    // issuer's certificate is needed to check it.
    const std::vector<X509Certificate> chain {X509Certificate::FromEncoded(pki->Read(QStringLiteral("revoked.pem"))),
        X509Certificate::FromEncoded(pki->Read(QStringLiteral("ca.pem")))};
    const PdfValidationStore store(true, {}, {pki->Crl()}, {});
    const QDateTime now = QDateTime::currentDateTimeUtc();

    const PdfValidationStore::Verdict unstamped = store.Check(chain, std::nullopt);
    EXPECT_EQ(unstamped.Status, PdfRevocationStatus::Revoked);
    ASSERT_TRUE(unstamped.Time.has_value());
    // The revocation was made moments ago in this test; the ten minutes leave room for a slow
    // machine.
    EXPECT_LE(unstamped.Time->secsTo(now), 600);

    // Stamped before the revocation: the revocation does not count, and the fresh CRL covers the signer.
    const QDateTime earlier = now.addSecs(-300);
    EXPECT_EQ(store.Check(chain, earlier, earlier).Status, PdfRevocationStatus::Good);
    // A CRL issued long before the signing covers nothing.
    const QDateTime later = now.addDays(2);
    const PdfValidationStore::Verdict stale = store.Check(chain, later, later);
    EXPECT_EQ(stale.Status, PdfRevocationStatus::Revoked); // revoked before the time-stamp: evidence still
    // The same issuer but a signer that is not on the CRL, so the age of the list alone decides.
    // Judged two days ahead it is too old and the result is Incomplete, while judged now it gives
    // Good.
    const std::vector<X509Certificate> goodChain {
        X509Certificate::FromEncoded(pki->Read(QStringLiteral("signer.pem"))), chain.at(1)};
    EXPECT_EQ(store.Check(goodChain, later, later).Status, PdfRevocationStatus::Incomplete);
    EXPECT_EQ(store.Check(goodChain, now, now).Status, PdfRevocationStatus::Good);

    // With the signer alone there is no issuer to check the CRL against, so the result is
    // NotChecked and not Revoked, although the list names this certificate.
    EXPECT_EQ(store.Check({chain.at(0)}, std::nullopt).Status, PdfRevocationStatus::NotChecked);
    EXPECT_EQ(PdfValidationStore(false, {}, {}, {}).Check(chain, std::nullopt).Status, PdfRevocationStatus::NotChecked);
}

TEST_F(PdfSignatureValidatorTest, AddedValidationDataKeepsSignaturesValidAndCoversTheSigner)
{
    // The leaf names both an OCSP responder and a CRL address. Neither is contacted, since the
    // fetch function below answers from the test authority.
    pki->IssueLeaf(QStringLiteral("ltv"), TestPki::KeyKind::Rsa, QStringLiteral("http://ocsp.test/"),
        QStringLiteral("http://crl.test/ca.crl"));
    pki->ExportPkcs12(QStringLiteral("ltv"));
    const QByteArray signedPdf = Sign(
        QStringLiteral("ltv"), OnePagePdf(), {}, [](const QByteArray &query) { return pki->TimestampReply(query); });
    int asked = 0;
    // A request body marks an OCSP query, and its absence a plain CRL download. The counter shows
    // how many of the offered addresses were really tried.
    const PdfLongTermValidation::Fetch fetch = [&asked](const QUrl &, const std::optional<QByteArray> &request) {
        ++asked;
        return std::optional(request ? pki->OcspResponse(*request) : pki->Crl());
    };

    const PdfValidationDataResult added = PdfLongTermValidation::Add(signedPdf, fetch);

    // The data must be appended behind the untouched original. Rewriting even one covered byte
    // would break the digest of the signature.
    ASSERT_TRUE(added.Pdf.startsWith(signedPdf));
    EXPECT_EQ(added.Certificates, 4); // signer, intermediate, root and time-stamping authority
    EXPECT_EQ(added.RevocationAnswers, 1);
    // One call for two addresses: once one of them has answered, the other is not asked.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(added.NotCovered.contains(QStringLiteral("ltv")));
    EXPECT_EQ(IntactByPdfsig(added.Pdf), std::vector<bool> {true});
    EXPECT_EQ(QpdfInspect(added.Pdf, {QStringLiteral("--check")}).ExitCode, 0);
    const PdfSignatureInfo info = PdfSignatureValidator::Validate(added.Pdf, std::nullopt, Roots()).at(0);
    EXPECT_EQ(info.Status, PdfSignatureStatus::Valid);
    EXPECT_TRUE(info.HasValidationData);
    EXPECT_TRUE(info.OnlyValidationDataAfter);
    EXPECT_FALSE(info.CoversWholeFile);
    // Pins only that stored data was judged, not which verdict it gave.
    EXPECT_NE(info.Revocation, PdfRevocationStatus::NotChecked);

    // A second run stores no certificate twice; an annotation-like change after it is not validation data.
    const PdfValidationDataResult again = PdfLongTermValidation::Add(added.Pdf, fetch);
    EXPECT_EQ(again.Certificates, 0);
    EXPECT_EQ(again.RevocationAnswers, 1);
    const QByteArray resigned = Sign(QStringLiteral("signer"), again.Pdf);
    EXPECT_FALSE(PdfSignatureValidator::Validate(resigned, std::nullopt, Roots()).at(0).OnlyValidationDataAfter);
}

TEST_F(PdfSignatureValidatorTest, AddTreatsNetworkFailuresAsMissingAnswersAndPassesOtherErrorsOn)
{
    // This leaf has only an OCSP address, so there is no CRL to fall back on when the responder
    // fails.
    pki->IssueLeaf(QStringLiteral("offline"), TestPki::KeyKind::Rsa, QStringLiteral("http://ocsp.test/"));
    pki->ExportPkcs12(QStringLiteral("offline"));
    const QByteArray signedPdf = Sign(QStringLiteral("offline"), OnePagePdf());

    const PdfValidationDataResult added = PdfLongTermValidation::Add(
        signedPdf, [](const QUrl &, const std::optional<QByteArray> &) -> std::optional<QByteArray> {
            // A timeout counts as an answer that did not come: Add still returns a readable file
            // and lists the signer under NotCovered.
            throw core::TimeoutException(QStringLiteral("The server did not answer in time."));
        });
    EXPECT_TRUE(added.NotCovered.contains(QStringLiteral("offline")));
    EXPECT_EQ(added.RevocationAnswers, 0);
    EXPECT_EQ(QpdfInspect(added.Pdf, {QStringLiteral("--check")}).ExitCode, 0);

    // A format error is not a network failure, so it has to reach the caller instead of ending up
    // as a gap in coverage. The lambda states its return type because its body only throws, and
    // void would be deduced otherwise.
    EXPECT_THROW((void)PdfLongTermValidation::Add(signedPdf,
                     [](const QUrl &, const std::optional<QByteArray> &) -> std::optional<QByteArray> {
                         throw core::FormatException(QStringLiteral("unexpected"));
                     }),
        core::FormatException);
    // The fetch function throws nothing, so the exception comes from Add itself, which finds no
    // signature to add data for.
    EXPECT_THROW((void)PdfLongTermValidation::Add(OnePagePdf(),
                     [](const QUrl &, const std::optional<QByteArray> &) { return std::optional<QByteArray>(); }),
        PdfException);
}

TEST(PdfSignatureValidatorDateTest, ParsesPdfDatesWithTheirOffsets)
{
    const QDate day(2024, 3, 5);
    const QTime time(14, 30, 15);
    struct Case {
        const char *Text;
        std::optional<int> OffsetSeconds; // none: no date
    };
    // An offset may come without apostrophes: -0530 gives -(18000 + 1800) = -19800 seconds. An
    // unreadable or absent offset counts as UTC and does not void the date. A text that is too
    // short, lacks the "D:" prefix or has a letter among the digits of the time gives no date.
    const Case cases[] {
        {"D:20240305143015Z", 0},
        {"D:20240305143015+01'00'", 3600},
        {"D:20240305143015-0530", -(5 * 3600 + 30 * 60)},
        {"D:20240305143015+ab'cd'", 0},
        {"D:20240305143015", 0},
        {"D:2024", std::nullopt},
        {"2024030514301500", std::nullopt},
        {"D:2024030514301x+01'00'", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<QDateTime> parsed = PdfSignatureValidator::ParseDate(QString::fromLatin1(c.Text));
        // Stops the test on a mismatch, so the offset read below is known to be present whenever a
        // date was parsed.
        ASSERT_EQ(parsed.has_value(), c.OffsetSeconds.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->offsetFromUtc(), *c.OffsetSeconds);
            // Date and time are compared in the offset of the text and not in UTC. The +01'00'
            // case still shows 14:30:15, though that moment is 13:30:15 UTC.
            EXPECT_EQ(parsed->date(), day);
            EXPECT_EQ(parsed->time(), time);
        }
    }
}

} // namespace
} // namespace quorin::pdfengine::signing
