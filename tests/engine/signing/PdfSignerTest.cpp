/*
 * Signs small PDFs with keys from a throwaway certificate authority and judges the result from
 * outside: openssl verifies the CMS, pdfsig counts valid signatures and qpdf checks the file
 * structure. The fixture owns the authority, loads signers from it and wraps the common signing
 * call. Most tests sign a one-page file, find the signatures again with SignaturesOf, and pass the
 * CMS and the bytes it covers to the tools. ReadField reads the newest form field instead, for
 * tests on names, boxes and text entries. The format tests at the end need no keys and use a plain
 * suite without the fixture.
 */
#include "engine/signing/PdfSigner.h"

#include "engine/PdfException.h"
#include "engine/signing/CryptographicException.h"
#include "engine/signing/RevocationAnswer.h"
#include "engine/signing/X509Certificate.h"
#include "engine/writing/PdfFile.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/signing/SigningTestFiles.h"
#include "tests/engine/writing/WritingTestSupport.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorin::pdfengine::signing {
namespace {

using namespace vellix::testing;
using namespace vellix::testing::signing;
using vellix::testing::writing::OnePagePdf;
using vellix::testing::writing::Qpdf;
using vellix::testing::writing::QpdfInspect;

// One authority for the whole suite: making keys is the slow part.
class PdfSignerTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once per suite, and PdfSignerKeyTest, which inherits it, counts as a
    // suite of its own. A full run therefore builds the authority twice, the second time after the
    // first has been torn down.
    static void SetUpTestSuite()
    {
        pki = new TestPki();
        pki->IssueLeaf(QStringLiteral("rsa-signer"), TestPki::KeyKind::Rsa);
        pki->IssueLeaf(QStringLiteral("ec-signer"), TestPki::KeyKind::Ecdsa);
        // Load reads the .p12 file, so a signer that is only issued and not exported here can't be
        // loaded by name.
        pki->ExportPkcs12(QStringLiteral("rsa-signer"));
        pki->ExportPkcs12(QStringLiteral("ec-signer"));
    }
    static void TearDownTestSuite()
    {
        // The pointer is shared with the derived suite, so it is cleared as well as deleted; the
        // next SetUpTestSuite then starts from null.
        delete pki;
        pki = nullptr;
    }

    // Works only for names exported in SetUpTestSuite. The result carries the certificate with its
    // key plus the other certificates of the container, which callers pass on so that the chain
    // ends up in the CMS.
    static Pkcs12Contents Load(const QString &name)
    {
        return X509Certificate::FromPkcs12(
            pki->Read(name + QStringLiteral(".p12")), QString::fromLatin1(TestPki::Pkcs12Password));
    }

    // Always signs with the RSA key and passes no document password, so an encrypted input is
    // refused through this helper. Tests that need a password, another key or other chain
    // certificates call PdfSigner::Sign directly.
    static QByteArray Sign(
        const QByteArray &pdf, const PdfSignRequest &request = {}, const PdfSigner::TimestampCallback &timestamp = {})
    {
        const Pkcs12Contents signer = Load(QStringLiteral("rsa-signer"));
        return PdfSigner::Sign(pdf, request, signer.Certificate, timestamp, std::nullopt, signer.OtherCertificates);
    }

    // Fails the test unless openssl verifies the signature's CMS over its byte range up to the test root.
    static void ExpectCmsVerifies(const QByteArray &pdf, const SignatureOnFile &signature)
    {
        QTemporaryDir dir;
        const QString cms = WriteTestFile(dir, QStringLiteral("signature.der"), signature.Cms);
        const QString content = WriteTestFile(dir, QStringLiteral("content.bin"), SignedBytes(pdf, signature));
        // The CMS is detached, so the covered bytes go in through -content. Without -binary
        // openssl would treat them as text and convert line endings, which changes the digest. The
        // purpose is set to any because openssl otherwise demands a certificate fit for S/MIME
        // signing.
        const ProgramResult verify = RunProgram(QStringLiteral("openssl"),
            {QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"), QStringLiteral("-inform"),
                QStringLiteral("DER"), QStringLiteral("-in"), cms, QStringLiteral("-content"), content,
                QStringLiteral("-CAfile"), pki->Path(QStringLiteral("root.pem")), QStringLiteral("-purpose"),
                QStringLiteral("any"), QStringLiteral("-out"), QStringLiteral("/dev/null")});
        EXPECT_EQ(verify.ExitCode, 0) << verify.Output.toStdString();
    }

    // pdfsig's verdict on every signature: the count of "Signature is Valid." lines.
    static int ValidSignaturesByPdfsig(const QByteArray &pdf)
    {
        QTemporaryDir dir;
        const QString path = WriteTestFile(dir, QStringLiteral("signed.pdf"), pdf);
        const ProgramResult report = RunProgram(QStringLiteral("pdfsig"), {path});
        // Only the integrity verdict is counted. What pdfsig says about trust in the certificate
        // is left out, since the test root isn't one it knows; ExpectCmsVerifies covers the chain.
        return int(report.Output.count(QStringLiteral("Signature Validation: Signature is Valid.")));
    }

    // Owned by the suite and null outside its run. Being static, it can be used without a capture
    // by the time-stamp callbacks in the tests.
    static inline TestPki *pki = nullptr;
};

// Name becomes the suffix of the test's name, so it must be unique and alphanumeric; Signer is the
// name handed to Load.
struct KeyCase {
    const char *Name;
    const char *Signer;
};

class PdfSignerKeyTest : public PdfSignerTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Checks the layout of the byte range first, then lets three tools judge the file. The range holds
// two offset and length pairs, and the gap between them is the hex string that receives the
// signature.
TEST_P(PdfSignerKeyTest, SignatureVerifiesWithIndependentToolsAndCoversTheWholeFileButItsContents)
{
    const Pkcs12Contents signer = Load(QString::fromLatin1(GetParam().Signer));
    const QByteArray original = OnePagePdf();
    const QByteArray signedPdf = PdfSigner::Sign(original,
        PdfSignRequest {.Page = 0, .Rect = PdfRect {50, 50, 250, 100}, .Reason = QStringLiteral("Approved")},
        signer.Certificate, {}, std::nullopt, signer.OtherCertificates);

    // Signing must append to the input and leave its bytes alone, otherwise offsets and earlier
    // signatures in a file would no longer hold.
    ASSERT_TRUE(signedPdf.startsWith(original));
    const auto signatures = SignaturesOf(signedPdf);
    ASSERT_EQ(signatures.size(), 1u);
    const auto &range = signatures.at(0).ByteRange;
    EXPECT_EQ(range.at(0), 0);
    // Each reserved byte takes two hex digits, and the two angle brackets are left out of the
    // signed bytes too. A capacity of 10 would give a gap of 2 * 10 + 2 = 22 characters.
    EXPECT_EQ(range.at(2) - range.at(1), 2 * PdfSigner::ContentsCapacity + 2);
    // The second part must end at the last byte of the file, so that nothing appended by the
    // signer stays uncovered.
    EXPECT_EQ(range.at(2) + range.at(3), signedPdf.size());
    // The gap starts exactly on the opening bracket and ends just after the closing one; a shift
    // by one would leave a bracket inside the signed bytes or a foreign byte outside them.
    EXPECT_EQ(signedPdf.at(range.at(1)), '<');
    EXPECT_EQ(signedPdf.at(range.at(2) - 1), '>');

    ExpectCmsVerifies(signedPdf, signatures.at(0));
    EXPECT_EQ(ValidSignaturesByPdfsig(signedPdf), 1);
    EXPECT_EQ(QpdfInspect(signedPdf, {QStringLiteral("--check")}).ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, PdfSignerKeyTest,
    ::testing::Values(KeyCase {"Rsa", "rsa-signer"}, KeyCase {"Ecdsa", "ec-signer"}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.Name); });

TEST_F(PdfSignerTest, SecondSignatureKeepsTheFirstValidAndInPlace)
{
    // Object streams require a cross-reference stream, so this input makes the signer extend a
    // file that has no classic cross-reference table.
    const QByteArray xrefStream = Qpdf(OnePagePdf(), {QStringLiteral("--object-streams=generate")});
    const QByteArray once = Sign(xrefStream);
    // The second request names its own field and leaves the box unset, so it adds an invisible
    // signature beside the first one.
    const QByteArray twice = Sign(once, PdfSignRequest {.Page = 0, .FieldName = QStringLiteral("Second")});

    ASSERT_TRUE(twice.startsWith(once));
    const auto signatures = SignaturesOf(twice);
    ASSERT_EQ(signatures.size(), 2u);
    // The first range still ends where the once-signed file ended. That is why its CMS can be
    // verified against the longer file: the same offsets select the same bytes.
    EXPECT_EQ(signatures.at(0).ByteRange, SignaturesOf(once).at(0).ByteRange);
    ExpectCmsVerifies(twice, signatures.at(0));
    ExpectCmsVerifies(twice, signatures.at(1));
    EXPECT_EQ(ValidSignaturesByPdfsig(twice), 2);
    EXPECT_EQ(QpdfInspect(twice, {QStringLiteral("--check")}).ExitCode, 0);
}

// The signature's field, widget and appearance as the update wrote them.
struct WrittenField {
    QString Name;
    QString Rect;
    QString BBox;
    QString Signature;
};

// Follows the catalog to the form, takes the last entry of Fields and reads the widget, its normal
// appearance and its signature dictionary. It needs a signed, unencrypted file, and it relies on
// the signer adding new fields at the end of the array. Rect, BBox and the signature come back as
// PDF text, so the tests compare spelling as well as values.
WrittenField ReadField(const QByteArray &pdf)
{
    const writing::PdfFile file(pdf);
    const auto root = file.Dict(file.Root());
    const auto form = file.Dict(root->Get(QStringLiteral("AcroForm")));
    const auto fields = writing::As<writing::PdfArray>(file.Resolve(form->Get(QStringLiteral("Fields"))));
    const auto widget = file.Dict(fields->Items().back());
    const auto appearance = file.Dict(file.Dict(widget->Get(QStringLiteral("AP")))->Get(QStringLiteral("N")));
    const auto signature = file.Dict(widget->Get(QStringLiteral("V")));
    return {writing::As<writing::PdfString>(widget->Get(QStringLiteral("T")))->Decode(),
        widget->Get(QStringLiteral("Rect"))->ToString(), appearance->Get(QStringLiteral("BBox"))->ToString(),
        signature->ToString()};
}

TEST_F(PdfSignerTest, WritesTheFieldWidgetAndAppearanceAsRequested)
{
    struct Case {
        const char *Name;
        PdfSignRequest Request;
        QString Rect;
        QString BBox;
    };
    // The rectangle is written as requested, while the appearance box starts at the origin and
    // holds only width and height. For Box that is 110.5 - 10 = 100.5 by 70 - 20 = 50. ReversedBox
    // has a width of 100 - 200 = -100, which becomes 0 in the appearance although the rectangle
    // keeps its order.
    const Case cases[] = {
        {"Invisible", PdfSignRequest {}, QStringLiteral("[0 0 0 0]"), QStringLiteral("[0 0 0 0]")},
        {"Box", PdfSignRequest {.Rect = PdfRect {10, 20, 110.5, 70}}, QStringLiteral("[10 20 110.5 70]"),
            QStringLiteral("[0 0 100.5 50]")},
        {"ReversedBox", PdfSignRequest {.Rect = PdfRect {200, 20, 100, 70}}, QStringLiteral("[200 20 100 70]"),
            QStringLiteral("[0 0 0 50]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const WrittenField field = ReadField(Sign(OnePagePdf(), c.Request));
        EXPECT_EQ(field.Name, QStringLiteral("Signature1"));
        EXPECT_EQ(field.Rect, c.Rect);
        EXPECT_EQ(field.BBox, c.BBox);
        // No case asks for a reason, so the key must be absent rather than present and empty. The
        // name isn't requested either; it comes from the signer's certificate.
        EXPECT_FALSE(field.Signature.contains(QStringLiteral("/Reason")));
        EXPECT_TRUE(field.Signature.contains(QStringLiteral("/Name (rsa-signer)")));
    }
}

TEST_F(PdfSignerTest, ChoosesTheFieldNameCaseSensitively)
{
    const QByteArray first = Sign(OnePagePdf(), PdfSignRequest {.FieldName = QStringLiteral("signature1")});
    EXPECT_EQ(ReadField(first).Name, QStringLiteral("signature1"));
    // The requested name is taken by now, so the signer falls back to a generated one. Signature1
    // is still free because it differs from signature1 in case, and the third signature, with no
    // name requested, has to move on to Signature2.
    const QByteArray second = Sign(first, PdfSignRequest {.FieldName = QStringLiteral("signature1")});
    EXPECT_EQ(ReadField(second).Name, QStringLiteral("Signature1"));
    const QByteArray third = Sign(second);
    EXPECT_EQ(ReadField(third).Name, QStringLiteral("Signature2"));
    const QByteArray noted = Sign(third,
        PdfSignRequest {.Reason = QStringLiteral("Gepr\u00FCft"),
            .Location = QStringLiteral("Basel"),
            .FieldName = QStringLiteral("Final")});
    const WrittenField field = ReadField(noted);
    EXPECT_EQ(field.Name, QStringLiteral("Final"));
    // Plain ASCII text is written as a literal string, while the umlaut turns the reason into
    // UTF-16 written in hex, which begins with the byte order mark FEFF.
    EXPECT_TRUE(field.Signature.contains(QStringLiteral("/Location (Basel)")));
    EXPECT_TRUE(field.Signature.contains(QStringLiteral("/Reason <FEFF")));
    EXPECT_FALSE(field.Signature.contains(QStringLiteral("/ContactInfo")));
    // Four signatures were added one after another, and each must still verify after the later
    // updates.
    EXPECT_EQ(ValidSignaturesByPdfsig(noted), 4);
}

TEST_F(PdfSignerTest, RefusesWhatCannotBeSigned)
{
    // The PEM file gives a certificate without its private key.
    const X509Certificate withoutKey = X509Certificate::FromEncoded(pki->Read(QStringLiteral("rsa-signer.pem")));
    try {
        (void)PdfSigner::Sign(QByteArray("not a pdf"), {}, withoutKey);
        FAIL() << "signed without a key";
    } catch (const PdfException &error) {
        // The input isn't a PDF either, so getting this message shows that the key is checked
        // before the document is parsed.
        EXPECT_EQ(error.Message(), QStringLiteral("The certificate has no private key, so it cannot sign."));
    }
    try {
        (void)Sign(OnePagePdf(), PdfSignRequest {.Page = 1});
        FAIL() << "signed a missing page";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        // Page indexes count from zero but messages count from one: index 1 in a one-page file is
        // reported as page 2.
        EXPECT_EQ(error.Message(), QStringLiteral("Page 2 does not exist."));
    }
    const QByteArray encrypted = Qpdf(OnePagePdf(),
        {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--")});
    // The Sign helper hands over no password, which must surface as PasswordRequired.
    try {
        (void)Sign(encrypted);
        FAIL() << "signed an encrypted file without its password";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
    }
    // A wrong container password fails while the key is loaded, before any PDF is involved, hence
    // the different exception type.
    EXPECT_THROW(
        (void)X509Certificate::FromPkcs12(pki->Read(QStringLiteral("rsa-signer.p12")), QStringLiteral("wrong")),
        CryptographicException);
}

// The space for the signature is fixed before the CMS exists, so a CMS that doesn't fit must be
// refused, not cut off. The test relies on ContentsCapacity staying below the size of a CMS with
// this certificate; if the capacity grows past that, the comment in the certificate must grow too.
TEST_F(PdfSignerTest, RefusesASignatureLargerThanItsReservedSpace)
{
    // One extra certificate that carries a 33,000-character comment makes the CMS overflow.
    pki->IssueLeaf(QStringLiteral("bulky"), TestPki::KeyKind::Ecdsa, {}, {},
        QStringLiteral("nsComment = ") + QString(33000, QLatin1Char('x')) + QLatin1Char('\n'));
    const Pkcs12Contents signer = Load(QStringLiteral("ec-signer"));
    const X509Certificate bulky = X509Certificate::FromEncoded(pki->Read(QStringLiteral("bulky.pem")));
    try {
        (void)PdfSigner::Sign(OnePagePdf(), {}, signer.Certificate, {}, std::nullopt, {bulky});
        FAIL() << "an oversized signature was written";
    } catch (const PdfException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The signature is too large (the certificate chain is very long)."));
    }
}

// The digest covers the file's bytes as stored, so openssl can verify it without the document
// password. SignaturesOf reads the contents straight from the raw file, which works only because
// the signature's hex string is itself left unencrypted.
TEST_F(PdfSignerTest, SignsAnEncryptedFileWithItsPassword)
{
    const QByteArray encrypted = Qpdf(OnePagePdf(),
        {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--")});
    const Pkcs12Contents signer = Load(QStringLiteral("rsa-signer"));
    // The owner password is used for signing and again for the qpdf check, which can't open the
    // file without it.
    const QByteArray signedPdf
        = PdfSigner::Sign(encrypted, {}, signer.Certificate, {}, QStringLiteral("owner"), signer.OtherCertificates);
    const auto signatures = SignaturesOf(signedPdf);
    ASSERT_EQ(signatures.size(), 1u);
    ExpectCmsVerifies(signedPdf, signatures.at(0));
    EXPECT_EQ(QpdfInspect(signedPdf, {QStringLiteral("--password=owner"), QStringLiteral("--check")}).ExitCode, 0);
}

TEST_F(PdfSignerTest, EmbedsAVerifiableTimestampOfTheSignature)
{
    // The callback plays the time-stamping server: it receives the encoded query and returns the
    // authority's reply.
    const QByteArray signedPdf
        = Sign(OnePagePdf(), {}, [](const QByteArray &query) { return pki->TimestampReply(query); });
    const auto signatures = SignaturesOf(signedPdf);
    ASSERT_EQ(signatures.size(), 1u);
    ExpectCmsVerifies(signedPdf, signatures.at(0));
    const QByteArray token = TimestampTokenOf(signatures.at(0).Cms);
    ASSERT_FALSE(token.isEmpty());

    QTemporaryDir dir;
    const QString tokenPath = WriteTestFile(dir, QStringLiteral("token.der"), token);
    // The token vouches for the signature value, not for the document, so openssl gets that value
    // as its data. With -token_in it expects the bare token taken from the CMS instead of a whole
    // server reply.
    const QString dataPath = WriteTestFile(dir, QStringLiteral("value.bin"), SignatureValueOf(signatures.at(0).Cms));
    const ProgramResult verify = RunProgram(QStringLiteral("openssl"),
        {QStringLiteral("ts"), QStringLiteral("-verify"), QStringLiteral("-token_in"), QStringLiteral("-in"), tokenPath,
            QStringLiteral("-data"), dataPath, QStringLiteral("-CAfile"), pki->Path(QStringLiteral("chain.pem"))});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Output.toStdString();
    EXPECT_EQ(ValidSignaturesByPdfsig(signedPdf), 1);
}

TEST_F(PdfSignerTest, UnusableTimestampRepliesFailWithTheServerMessageAndOtherErrorsPassThrough)
{
    // Builds a genuine query for unrelated data. The reply to it is well formed, so it can be
    // refused only by comparing it with the query that the signer sent. The bytes are read before
    // the lambda ends, because its temporary directory is deleted then.
    const QByteArray otherQuery = [] {
        QTemporaryDir dir;
        const QString data = WriteTestFile(dir, QStringLiteral("data.bin"), "other");
        const QString query = dir.filePath(QStringLiteral("q.tsq"));
        (void)RunProgram(QStringLiteral("openssl"),
            {QStringLiteral("ts"), QStringLiteral("-query"), QStringLiteral("-data"), data, QStringLiteral("-sha256"),
                QStringLiteral("-cert"), QStringLiteral("-out"), query});
        return vellix::testing::writing::ReadBytes(query);
    }();
    const std::pair<const char *, PdfSigner::TimestampCallback> unusable[] = {
        {"NotAReply", [](const QByteArray &) { return QByteArray("<html>busy</html>"); }},
        {"ReplyToAnotherQuery", [otherQuery](const QByteArray &) { return pki->TimestampReply(otherQuery); }},
    };
    for (const auto &[name, callback] : unusable) {
        SCOPED_TRACE(name);
        try {
            (void)Sign(OnePagePdf(), {}, callback);
            FAIL() << "an unusable reply was accepted";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::Unknown);
            // Only the fixed prefix is compared, since the rest of the message depends on what was
            // wrong with the reply.
            EXPECT_TRUE(
                error.Message().startsWith(QStringLiteral("The time-stamping server's reply could not be used: ")))
                << error.Message().toStdString();
        }
    }
    // A failure inside the callback is the caller's own error, so it must come out with its type
    // and message intact and not be wrapped in a PdfException.
    const auto unreachable = [](const QByteArray &) -> QByteArray {
        throw core::IOException(QStringLiteral("The server is unreachable."));
    };
    try {
        (void)Sign(OnePagePdf(), {}, unreachable);
        FAIL() << "a failed callback was ignored";
    } catch (const core::IOException &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The server is unreachable."));
    }
}

TEST(PdfSignerFormatTest, PdfDateWritesTheOffsetThePdfWay)
{
    const QDate day(2024, 3, 9);
    const QTime time(7, 5, 3);
    EXPECT_EQ(PdfSigner::PdfDate(QDateTime(day, time, Qt::UTC)), QStringLiteral("D:20240309070503Z"));
    // The offset is -(5 * 3600 + 30 * 60) = -19800 seconds. The sign is written once, followed by
    // unsigned hours and minutes, each closed by an apostrophe. UTC is written as Z, without an
    // offset.
    EXPECT_EQ(PdfSigner::PdfDate(QDateTime(day, time, QTimeZone(-(5 * 3600 + 30 * 60)))),
        QStringLiteral("D:20240309070503-05'30'"));
    EXPECT_EQ(PdfSigner::PdfDate(QDateTime(day, time, QTimeZone(3600))), QStringLiteral("D:20240309070503+01'00'"));
}

TEST(PdfSignerFormatTest, RequestAndAnswerReadAsRecords)
{
    const PdfSignRequest request {.Page = 2, .Reason = QStringLiteral("Approved")};
    // Unset values print as nothing but keep their label and spacing, which explains the two
    // spaces before the last brace. Page stays the zero-based index here, unlike in error
    // messages.
    EXPECT_EQ(request.ToString(),
        QStringLiteral("PdfSignRequest { Page = 2, Rect = , Reason = Approved, Location = , "
                       "ContactInfo = , FieldName =  }"));
    const RevocationAnswer answer {false, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC), std::nullopt, true};
    EXPECT_EQ(answer.ToString(),
        QStringLiteral("RevocationAnswer { Revoked = False, IssuedAt = 2025-01-02T03:04:05Z, "
                       "RevokedAt = , FromOcsp = True }"));
}

TEST(PdfSignerFormatTest, TrimDerDropsThePaddingOnly)
{
    const QByteArray value = QByteArray::fromHex("3003020105");
    // The header 30 03 announces three bytes of content, so the value is 2 + 3 = 5 bytes long and
    // the 20 zeros after it are padding.
    EXPECT_EQ(PdfSigner::TrimDer(value + QByteArray(20, '\0')), value);
    // Length byte 80 means indefinite length, ended by two zero bytes. Those belong to the value,
    // so only the third zero goes. Stripping zeros from the end without reading the structure
    // would damage it.
    EXPECT_EQ(PdfSigner::TrimDer(QByteArray::fromHex("3080020105000000")), QByteArray::fromHex("308002010500 00"));
    EXPECT_EQ(PdfSigner::TrimDer(QByteArray("plain text")), QByteArray("plain text"));
    // Input whose header can't be read as a length comes back unchanged, as do plain text and
    // empty input.
    EXPECT_EQ(PdfSigner::TrimDer(QByteArray::fromHex("30ff")), QByteArray::fromHex("30ff"));
    EXPECT_EQ(PdfSigner::TrimDer({}), QByteArray());
}

} // namespace
} // namespace quorin::pdfengine::signing
