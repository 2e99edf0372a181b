/*
 * Encrypts PDFs with qpdf in different revisions and checks that PdfFile and PdfEncryption read
 * them with the right passwords and refuse the wrong ones. Encrypt builds the qpdf arguments, and
 * the case tables pair them with the revision and cipher expected. Generated files are compared
 * with qpdf's own decryption, while real files are compared by page count across this reader, qpdf
 * and PDFium. The handler tests then go below PdfFile, with handwritten or altered encryption
 * dictionaries and direct calls to the ciphers.
 */
#include "engine/writing/PdfEncryption.h"

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/writing/PdfFile.h"
#include "engine/writing/PdfParser.h"
#include "tests/engine/writing/WritingTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quorin::pdfengine::writing {
namespace {

using namespace vellix::testing::writing;
using Cipher = PdfEncryption::Cipher;

struct EncryptCase {
    const char *Name;
    QStringList Arguments; // qpdf options before the file names
    QString User;
    int Revision;
    // The cipher expected for strings; streams can have a different one.
    Cipher Strings;
};

// Differs from the user passwords in the tables, so opening with it exercises the owner path and
// can't succeed by way of the user password.
const QString owner = QStringLiteral("owner secret");

// Follows qpdf's argument order: user password, owner password, key bits, options, then a closing
// --. For "user", "128" and --use-aes=n the list ends in user, owner secret, 128, --use-aes=n, --.
// Newer qpdf versions refuse to write RC4 unless --allow-weak-crypto is given.
QStringList Encrypt(const QString &user, const QString &bits, QStringList extra = {})
{
    QStringList arguments {QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt"), user, owner, bits};
    arguments << extra << QStringLiteral("--");
    return arguments;
}

std::vector<EncryptCase> EncryptCases()
{
    const QString user = QStringLiteral("user");
    // Key bits and options decide the revision: 40 gives 2, 128 gives 3 without AES and 4 with it,
    // and 256 gives 6 unless --force-R5 is set. The object stream option goes in front because it
    // isn't part of the encryption group. Strings inside an object stream are protected only by
    // the stream's encryption, so decrypting them once more would garble them.
    return {
        {"R2Rc4_40", Encrypt(user, "40"), user, 2, Cipher::Rc4},
        {"R3Rc4_128", Encrypt(user, "128", {"--use-aes=n"}), user, 3, Cipher::Rc4},
        {"R3EmptyUser", Encrypt({}, "128", {"--use-aes=n"}), {}, 3, Cipher::Rc4},
        {"R4Aes128", Encrypt(user, "128", {"--use-aes=y"}), user, 4, Cipher::Aes128},
        {"R4ClearMetadata", Encrypt(user, "128", {"--use-aes=y", "--cleartext-metadata"}), user, 4, Cipher::Aes128},
        {"R4ObjectStreams", QStringList {"--object-streams=generate"} + Encrypt(user, "128", {"--use-aes=y"}), user, 4,
         Cipher::Aes128},
        {"R5Aes256", Encrypt(user, "256", {"--force-R5"}), user, 5, Cipher::Aes256},
        {"R6Aes256", Encrypt(user, "256"), user, 6, Cipher::Aes256},
        {"R6EmptyUser", Encrypt({}, "256"), {}, 6, Cipher::Aes256},
        {"R6ObjectStreams", QStringList {"--object-streams=generate"} + Encrypt(user, "256"), user, 6, Cipher::Aes256},
        {"R6NonAsciiUser", Encrypt(QStringLiteral("gr\u00FC\u00DFe"), "256"), QStringLiteral("gr\u00FC\u00DFe"), 6,
         Cipher::Aes256},
    };
}

// Returns an empty string when the Info dictionary or the title is missing, so callers must make
// sure that a title was really found.
QString InfoTitle(const PdfFile &file)
{
    const auto info = file.Dict(file.Trailer()->Get(u"Info"));
    const auto title = info ? As<PdfString>(file.Resolve(info->Get(u"Title"))) : nullptr;
    return title ? title->Decode() : QString();
}

// Expects the page's contents to be a single stream; a missing page or an array of streams gives
// empty bytes.
QByteArray FirstPageContent(const PdfFile &file)
{
    const auto pages = file.PageReferences();
    const auto page = pages.empty() ? nullptr : file.Dict(pages.front());
    const auto content = page ? As<PdfStream>(file.Resolve(page->Get(u"Contents"))) : nullptr;
    return content ? file.Decode(*content) : QByteArray();
}

// Test listings show the case's name rather than its bytes.
void PrintTo(const EncryptCase &c, std::ostream *out)
{
    *out << c.Name;
}

class PdfEncryptionTest : public ::testing::TestWithParam<EncryptCase>
{
};

TEST_P(PdfEncryptionTest, OpensWithUserAndOwnerPasswordsAndReadsWhatQpdfDecrypts)
{
    const EncryptCase &c = GetParam();
    // The title contains escaped parentheses, so the check covers unescaping in addition to
    // decryption.
    const QByteArray encrypted = Qpdf(OnePagePdf("(Quarterly \\(draft\\) figures)"), c.Arguments);
    const QByteArray decrypted = Qpdf(encrypted, {QStringLiteral("--password=") + owner, QStringLiteral("--decrypt")});
    const PdfFile clear(decrypted);
    // Pins the reference title first; otherwise two missing titles would compare as equal in the
    // loop.
    ASSERT_EQ(InfoTitle(clear), QStringLiteral("Quarterly (draft) figures"));

    for (const QString &password : {c.User, owner}) {
        SCOPED_TRACE(password.toStdString());
        const PdfFile file(encrypted, password);
        ASSERT_TRUE(file.Security());
        EXPECT_EQ(file.Security()->Revision(), c.Revision);
        EXPECT_EQ(file.Security()->StringCipher(), c.Strings);
        EXPECT_EQ(InfoTitle(file), InfoTitle(clear));
        EXPECT_EQ(FirstPageContent(file), QByteArray("BT /F1 12 Tf 72 720 Td (Hello) Tj ET"));
    }
}

// Both attempts must report PasswordRequired, with messages that tell a missing password from a
// wrong one.
TEST_P(PdfEncryptionTest, RefusesAWrongOrMissingPassword)
{
    const EncryptCase &c = GetParam();
    const QByteArray encrypted = Qpdf(OnePagePdf(), c.Arguments);
    struct Attempt {
        std::optional<QString> Password;
        QString Message;
    };
    // The cases include files with an empty user password, and those must be refused here as well.
    // No password at all is therefore not the same as an empty one, which opens such files in the
    // test above.
    const std::vector<Attempt> attempts {
        {std::nullopt, QStringLiteral("This document is protected: its password is needed to change it.")},
        {QStringLiteral("wrong"), QStringLiteral("The password is not correct.")},
    };
    for (const Attempt &attempt : attempts) {
        try {
            const PdfFile file(encrypted, attempt.Password);
            // Records the failure without leaving the test, so the second attempt still runs.
            ADD_FAILURE() << "opened with " << attempt.Password.value_or(QStringLiteral("none")).toStdString();
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
            EXPECT_EQ(error.Message(), attempt.Message);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(QpdfVariants, PdfEncryptionTest, ::testing::ValuesIn(EncryptCases()),
                         [](const ::testing::TestParamInfo<EncryptCase> &info) {
                             return std::string(info.param.Name);
                         });

// Every real file, encrypted by qpdf with each revision, opens here with the user, the owner and the
// empty password, and with a user password outside ASCII; qpdf and PDFium open the same files with the
// same passwords, so the three readers agree on how a password becomes bytes.
struct RevisionCase {
    const char *Name;
    QString Bits;
    QStringList Extra;
    int Revision;
};

void PrintTo(const RevisionCase &c, std::ostream *out)
{
    *out << c.Name;
}

class PdfEncryptionRealFilesTest : public ::testing::TestWithParam<RevisionCase>
{
};

// Fails the test when qpdf can't open the file, and returns 0 if its output isn't a number.
int QpdfPages(const QByteArray &pdf, const QString &password)
{
    const QpdfReport report
        = QpdfInspect(pdf, {QStringLiteral("--show-npages"), QStringLiteral("--password=") + password});
    EXPECT_EQ(report.ExitCode, 0) << report.Output.toStdString();
    return report.Output.trimmed().toInt();
}

int PdfiumPages(const QByteArray &pdf, const QString &password)
{
    return PdfDocument::OpenBytes(pdf, password)->PageCount();
}

TEST_P(PdfEncryptionRealFilesTest, OpensWithEveryKindOfPasswordLikeQpdfAndPdfium)
{
    const RevisionCase &c = GetParam();
    // Characters that PDFDocEncoding, Latin-1 and UTF-8 all write differently or alike.
    const QString nonAscii = QStringLiteral("Gr\u00FC\u00DFe");
    const auto files = RealWorldPdfs();
    // Without any files the loop would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        // The count from the unencrypted file is the reference for all three readers below.
        const int pages = QpdfPages(bytes, {});
        struct Protection {
            QString User;
            QByteArray Encrypted;
        };
        // The entry with the non-ASCII password must stay first, because the refusal check after
        // the loop uses the front one.
        const std::vector<Protection> protections {
            {nonAscii, Qpdf(bytes, Encrypt(nonAscii, c.Bits, c.Extra))},
            {QString(), Qpdf(bytes, Encrypt(QString(), c.Bits, c.Extra))},
        };
        for (const Protection &protection : protections) {
            for (const QString &password : {protection.User, owner}) {
                SCOPED_TRACE(password.toStdString());
                const PdfFile file(protection.Encrypted, password);
                ASSERT_TRUE(file.Security());
                EXPECT_EQ(file.Security()->Revision(), c.Revision);
                EXPECT_EQ(int(file.PageReferences().size()), pages);
                EXPECT_EQ(QpdfPages(protection.Encrypted, password), pages);
                EXPECT_EQ(PdfiumPages(protection.Encrypted, password), pages);
            }
        }
        // The plain ASCII spelling must not open the file, which shows that the special characters
        // take part in the key and aren't dropped or replaced.
        EXPECT_THROW(PdfFile(protections.front().Encrypted, QStringLiteral("Grusse")), PdfException);
    }
}

INSTANTIATE_TEST_SUITE_P(Revisions, PdfEncryptionRealFilesTest,
    ::testing::Values(RevisionCase {"R2", QStringLiteral("40"), {}, 2},
        RevisionCase {"R3", QStringLiteral("128"), {"--use-aes=n"}, 3},
        RevisionCase {"R4", QStringLiteral("128"), {"--use-aes=y"}, 4},
        RevisionCase {"R6", QStringLiteral("256"), {}, 6}),
    [](const ::testing::TestParamInfo<RevisionCase> &info) { return std::string(info.param.Name); });

// Gives null when the text isn't a dictionary; callers dereference the result at once, so they
// must pass valid text.
std::shared_ptr<PdfDictionary> ParseDictionary(const QByteArray &text)
{
    PdfParser parser(text, 0);
    return As<PdfDictionary>(parser.Read(0));
}

// Stands in for the resolver where the dictionary contains no references to follow.
PdfObjectPtr Identity(const PdfObjectPtr &object)
{
    return object;
}

TEST(PdfEncryptionHandlerTest, RefusesDictionariesItCannotServeBeforeCheckingThePassword)
{
    // A hex string of 96 digits, or 48 bytes, the length that revision 6 requires for O and U.
    const QByteArray o48 = "<" + QByteArray(96, '0') + ">";
    struct Case {
        const char *Name;
        QByteArray Dictionary;
        QString Message;
    };
    // Each dictionary fails at a different check. MissingMethod names a filter that isn't defined,
    // so the method name in its message is empty and leaves two spaces. Revision7 has an accepted
    // version, which leaves the revision to be refused. In the last case O and U have the right
    // length, but OE and UE hold one byte each.
    const std::vector<Case> cases {
        {"OtherHandler", "<</Filter/Adobe.PubSec/V 3/R 3>>",
         QStringLiteral("This document is protected by a certificate or another program's method, so it cannot be "
                        "changed this way.")},
        {"Version3", "<</Filter/Standard/V 3/R 3>>", QStringLiteral("Encryption version 3 is not supported.")},
        {"UnknownMethod", "<</Filter/Standard/V 4/R 4/StmF/StdCF/CF<</StdCF<</CFM/Foo>>>>>>",
         QStringLiteral("The Foo encryption method is not supported.")},
        {"MissingMethod", "<</Filter/Standard/V 4/R 4/StrF/Missing>>",
         QStringLiteral("The  encryption method is not supported.")},
        {"Revision7", "<</Filter/Standard/V 2/R 7>>", QStringLiteral("Encryption revision 7 is not supported.")},
        {"ShortAes256Entries", "<</Filter/Standard/V 5/R 6/O" + o48 + "/U" + o48 + "/OE<00>/UE<00>>>",
         QStringLiteral("The encryption dictionary is damaged.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            (void)PdfEncryption::Open(*ParseDictionary(c.Dictionary), nullptr, QStringLiteral("x"), Identity);
            ADD_FAILURE() << "opened";
        } catch (const PdfException &error) {
            // A password that fails the check would give PasswordRequired; this code shows that
            // the dictionary is judged first.
            EXPECT_EQ(error.Error(), PdfError::UnsupportedSecurity);
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
}

TEST(PdfEncryptionHandlerTest, IdentityStringFilterLeavesStringsInTheClear)
{
    const QByteArray encrypted = Qpdf(OnePagePdf(), Encrypt(QStringLiteral("user"), "128", {"--use-aes=y"}));
    const PdfFile file(encrypted, QStringLiteral("user"));
    // Works on a copy, so the dictionary held by the open file stays as it was read.
    auto dictionary = file.Dict(file.Trailer()->Get(u"Encrypt"))->Copy();
    dictionary->Set(QStringLiteral("StrF"), std::make_shared<PdfName>(QStringLiteral("Identity")));
    // Changing the string filter doesn't affect the key, so the password still fits. The file's ID
    // is needed because revision 4 mixes it into the key.
    const auto handler = PdfEncryption::Open(*dictionary, file.Trailer()->Get(u"ID"), QStringLiteral("user"),
                                             [&file](const PdfObjectPtr &o) { return file.Resolve(o); });
    // Strings and streams choose their ciphers separately: strings now pass through unchanged
    // while streams stay on AES.
    EXPECT_EQ(handler->StringCipher(), Cipher::None);
    EXPECT_EQ(handler->StreamCipher(), Cipher::Aes128);
    EXPECT_EQ(handler->DecryptString("plain", 4, 0), QByteArray("plain"));
}

TEST(PdfEncryptionHandlerTest, AesKeepsDataItCannotDecryptAndRoundTrips)
{
    const QByteArray encrypted = Qpdf(OnePagePdf(), Encrypt(QStringLiteral("user"), "256"));
    const PdfFile file(encrypted, QStringLiteral("user"));
    const PdfEncryption &handler = *file.Security();
    EXPECT_EQ(handler.KeyLength(), 32);
    // AES data begins with a 16-byte initialisation vector. Sixteen bytes hold nothing after it,
    // so the result is empty; twenty leave 4 bytes, not a whole block, and come back unchanged.
    EXPECT_EQ(handler.DecryptString(QByteArray(16, 'x'), 1, 0), QByteArray());
    EXPECT_EQ(handler.DecryptString(QByteArray(20, 'x'), 1, 0), QByteArray(20, 'x'));
    const QByteArray once = handler.EncryptString("secret text", 9, 0);
    const QByteArray twice = handler.EncryptString("secret text", 9, 0);
    EXPECT_NE(once, twice); // a fresh initialisation vector each time
    // The 11 characters are padded to one block of 16 bytes, and the vector adds another 16.
    EXPECT_EQ(once.size(), 32);
    EXPECT_EQ(handler.DecryptString(once, 9, 0), QByteArray("secret text"));
    EXPECT_EQ(handler.DecryptStream(handler.EncryptStream("", 9, 0), 9, 0), QByteArray());
}

TEST(PdfEncryptionHandlerTest, KeyLengthFollowsTheRevision)
{
    struct Case {
        const char *Name;
        QStringList Arguments;
        qsizetype KeyLength;
    };
    // The length is in bytes: 40 bits are 5 and 128 bits are 16, with either cipher.
    const std::vector<Case> cases {
        {"R2", Encrypt(QStringLiteral("u"), "40"), 5},
        {"R3", Encrypt(QStringLiteral("u"), "128", {"--use-aes=n"}), 16},
        {"R4", Encrypt(QStringLiteral("u"), "128", {"--use-aes=y"}), 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfFile file(Qpdf(OnePagePdf(), c.Arguments), QStringLiteral("u"));
        EXPECT_EQ(file.Security()->KeyLength(), c.KeyLength);
    }
}

TEST(PdfEncryptionHandlerTest, LongPasswordsAreCutTo127BytesForAes256)
{
    const QString password(127, u'p');
    const QByteArray encrypted = Qpdf(OnePagePdf(), Encrypt(password, "256"));
    // The password has 127 + 73 = 200 characters, and cutting it at 127 bytes leaves the one used
    // for encryption. The 126-character password must fail, which shows that the last byte within
    // the limit still counts.
    EXPECT_NO_THROW(PdfFile(encrypted, password + QString(73, u'q')));
    EXPECT_THROW(PdfFile(encrypted, QString(126, u'p')), PdfException);
}

TEST(PdfEncryptionHandlerTest, Rc4MatchesTheKnownVector)
{
    // RC4 adds no padding or vector, so 9 bytes of input give 9 bytes of output, or 18 hex digits.
    EXPECT_EQ(PdfEncryption::Rc4("Key", "Plaintext").toHex().toUpper(), QByteArray("BBF316E8D940AF0AD3"));
    EXPECT_EQ(PdfEncryption::Rc4("Wiki", "pedia").toHex().toUpper(), QByteArray("1021BF0420"));
}

} // namespace
} // namespace quorin::pdfengine::writing
