/*
 * Tests putting passwords and permissions on a PDF and taking them off again. A protection is
 * first checked as the JSON job that describes it, then by its effect on real files, which qpdf
 * and the engine's own reader open with the passwords chosen. Each test starts from the same
 * unprotected one-page document, whose text serves as proof that the content survived. The
 * refusals matter as much as the successes: they must carry the right error and leave the output
 * path as it was.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/security/PdfSecurity.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/PdfCheckers.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;
using namespace vellix::testing;
using quorin::core::Json;

namespace {

const QString In = QStringLiteral("in.pdf");
const QString Out = QStringLiteral("out.pdf");

// qpdf's account of a file's encryption, opened with the given password.
QString ShowEncryption(const QString &path, const QString &password)
{
    // Option and password form one argument, so a password with spaces or leading dashes reaches
    // qpdf unchanged.
    return RunQpdf({QStringLiteral("--show-encryption"), QStringLiteral("--password=") + password, path});
}

class PdfSecurityProtectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked before the document is written, because the path of m_plain depends on a valid
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        m_plain = WriteTestFile(m_dir, In, TextPdf({TextPage({QStringLiteral("Confidential figures")})}));
    }

    [[nodiscard]] QString Path(const QString &name) const { return m_dir.filePath(name); }

    // Protects the shared plain document, which needs no input password, and returns the path of
    // the result. Each call in a test needs its own name, or a later file would take the place of
    // an earlier one.
    [[nodiscard]] QString Protected(const PdfProtection &protection, const QString &name)
    {
        PdfSecurity::Protect(m_plain, {}, Path(name), protection);
        return Path(name);
    }

    QTemporaryDir m_dir;
    QString m_plain;
};

} // namespace

TEST_F(PdfSecurityProtectTest, BuildsTheEncryptionJob)
{
    // Extraction for accessibility stays "y" whatever else is forbidden, so forbidding copying
    // does not shut out screen readers.
    const auto permissions = [](const char *print, const char *others) {
        return Json {{"print", print}, {"extract", others}, {"accessibility", "y"}, {"modifyOther", others},
            {"annotate", others}, {"form", others}, {"assemble", others}};
    };
    struct Case {
        const char *Name;
        QString InputPassword;
        PdfProtection Protection;
        Json Encrypt;
    };
    // A lone open password also becomes the permissions password. A lone permissions password
    // leaves the open password empty: the document opens for everyone, but with its restrictions.
    const Case cases[] = {
        {"OnlyOpenPasswordIsBothPasswords", {}, {.UserPassword = QStringLiteral("sesame"), .OwnerPassword = {}},
            {{"userPassword", "sesame"}, {"ownerPassword", "sesame"}, {"256bit", permissions("full", "y")}}},
        {"OnlyPermissionsPasswordWithRestrictions", {},
            {.UserPassword = {},
                .OwnerPassword = QStringLiteral("boss"),
                .Print = PdfPrintPermission::None,
                .AllowCopy = false,
                .AllowEdit = false,
                .AllowComments = false,
                .AllowForms = false,
                .AllowAssemble = false},
            {{"userPassword", ""}, {"ownerPassword", "boss"}, {"256bit", permissions("none", "n")}}},
        {"EncryptedInput", QStringLiteral("old"),
            {.UserPassword = QStringLiteral("u"),
                .OwnerPassword = QStringLiteral("o"),
                .Print = PdfPrintPermission::Low},
            {{"userPassword", "u"}, {"ownerPassword", "o"}, {"256bit", permissions("low", "y")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const Json job = PdfSecurity::ProtectJob(m_plain, c.InputPassword, Path(Out), c.Protection);
        EXPECT_EQ(job.at("inputFile"), m_plain.toStdString());
        EXPECT_EQ(job.at("outputFile"), Path(Out).toStdString());
        // The key is left out for an unprotected input and not set to an empty string.
        EXPECT_EQ(job.contains("password"), !c.InputPassword.isEmpty());
        // Compares the whole object, so a missing, additional or changed permission fails the
        // case.
        EXPECT_EQ(job.at("encrypt"), c.Encrypt);
    }
}

TEST_F(PdfSecurityProtectTest, RefusesProtectionsThatCannotBeHonouredBeforeTouchingAnyFile)
{
    struct Case {
        const char *Name;
        PdfProtection Protection;
        QString Message;
    };
    // In the second case the open password would also serve as the permissions password, so
    // everyone able to open the file could lift the limit on printing. That is why it is refused
    // and not written.
    const Case cases[] = {
        {"NoPasswordAtAll", {},
            QStringLiteral("Enter a password to open the document or one to change its permissions.")},
        {"LowPrintWithoutPermissionsPassword",
            {.UserPassword = QStringLiteral("u"), .OwnerPassword = {}, .Print = PdfPrintPermission::Low},
            QStringLiteral("Restricting permissions needs a permissions password (else anyone who can open the file "
                           "could lift them).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            PdfSecurity::Protect(m_plain, {}, Path(Out), c.Protection);
            ADD_FAILURE() << "no refusal";
        } catch (const PdfException &failure) {
            EXPECT_EQ(failure.Error(), PdfError::Unknown);
            EXPECT_EQ(failure.Message(), c.Message);
        }
        // The output did not exist before, so its absence shows that the refusal came before
        // anything was written.
        EXPECT_FALSE(QFile::exists(Path(Out)));
    }
}

TEST_F(PdfSecurityProtectTest, ProtectedFileIsAes256WithTheChosenPermissions)
{
    // The open password looks like a qpdf option on purpose. If it were ever read as one, the
    // password would not open the file and printing would be "none" instead of low.
    const QString locked = Protected({.UserPassword = QStringLiteral("--print=none sesame"),
                                         .OwnerPassword = QStringLiteral("boss"),
                                         .Print = PdfPrintPermission::Low,
                                         .AllowCopy = false,
                                         .AllowComments = false},
        Out);

    const QString asUser = ShowEncryption(locked, QStringLiteral("--print=none sesame"));
    // Revision 6 with AESv3 is how the PDF standard marks AES-256 encryption.
    EXPECT_TRUE(asUser.contains(QStringLiteral("R = 6"))) << asUser.toStdString();
    EXPECT_TRUE(asUser.contains(QStringLiteral("file encryption method: AESv3"))) << asUser.toStdString();
    // Forbidding comments must leave forms allowed, and forbidding copying must leave
    // accessibility allowed. The lines that stay "allowed" therefore matter as much as the
    // forbidden ones.
    for (const char *line :
        {"print low resolution: allowed", "print high resolution: not allowed", "extract for any purpose: not allowed",
            "extract for accessibility: allowed", "modify annotations: not allowed", "modify forms: allowed",
            "modify document assembly: allowed", "modify other: allowed"}) {
        EXPECT_TRUE(asUser.contains(QString::fromLatin1(line))) << line << "\n" << asUser.toStdString();
    }
    // qpdf names the kind of password it was given, which shows that "boss" was stored as the
    // permissions password and not as a second way to open.
    EXPECT_TRUE(ShowEncryption(locked, QStringLiteral("boss")).contains(QStringLiteral("owner password")));
    // Without a password qpdf must fail, or the file would not be locked at all.
    EXPECT_NE(RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), locked}).ExitCode, 0);

    // The engine's own reader has to open what qpdf encrypted, with the same unusual password.
    const auto document = PdfDocument::Open(locked, QStringLiteral("--print=none sesame"));
    EXPECT_TRUE(document->GetPageText(0).contains(QStringLiteral("Confidential figures")));
}

TEST_F(PdfSecurityProtectTest, RemovesProtectionOnlyWithThePermissionsPassword)
{
    const QString restricted = Protected(
        {.UserPassword = QStringLiteral("open"), .OwnerPassword = QStringLiteral("boss"), .AllowCopy = false},
        QStringLiteral("restricted.pdf"));
    // An empty open password and no restrictions: everyone can open this file and do anything with
    // it, so the protection holds nothing back.
    const QString freeToOpen
        = Protected({.UserPassword = {}, .OwnerPassword = QStringLiteral("boss")}, QStringLiteral("free.pdf"));
    struct Case {
        const char *Name;
        QString Input;
        QString Password;
        bool Succeeds;
        PdfError Error;
        QString Message;
    };
    // The open password is refused for the restricted file, because removing the protection would
    // lift limits that its holder may not change. For the free file an empty password is enough,
    // as there is nothing to lift. Error and Message are compared only for refusals, so the
    // successful cases leave them empty.
    const Case cases[] = {
        {"OpenPasswordOfRestrictedFile", restricted, QStringLiteral("open"), false, PdfError::PasswordRequired,
            QStringLiteral("This password only opens the document: enter the permissions password to remove the "
                           "protection.")},
        {"PermissionsPassword", restricted, QStringLiteral("boss"), true, {}, {}},
        {"EmptyOpenPasswordAndNoRestrictions", freeToOpen, {}, true, {}, {}},
        {"NotProtected", m_plain, {}, false, PdfError::Unknown, QStringLiteral("This document is not protected.")},
        {"WrongPassword", restricted, QStringLiteral("guess"), false, PdfError::PasswordRequired,
            QStringLiteral("The document is password protected, or the password is wrong.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A refusal leaves an existing output as it was.
        const QString output = WriteTestFile(m_dir, QStringLiteral("unlocked.pdf"), "earlier content");
        try {
            PdfSecurity::RemoveProtection(c.Input, c.Password, output);
            // Reached only when no exception came, so a case that should have been refused fails
            // here.
            EXPECT_TRUE(c.Succeeds);
            EXPECT_TRUE(RunQpdf({QStringLiteral("--show-encryption"), output})
                            .contains(QStringLiteral("File is not encrypted")));
            ExpectQpdfCheckPasses(output);
        } catch (const PdfException &failure) {
            EXPECT_FALSE(c.Succeeds) << failure.Message().toStdString();
            EXPECT_EQ(failure.Error(), c.Error);
            EXPECT_EQ(failure.Message(), c.Message);
            // The old bytes must still be there. A run that wrote straight to the output and
            // failed halfway would have replaced them.
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("earlier content"));
        }
    }
}

// Protecting an input that is itself locked or not a document: with its password it is re-protected, without
// it (or when it is no document) the refusal leaves an existing output as it was.
TEST_F(PdfSecurityProtectTest, ProtectsLockedInputsOnlyWithTheirPassword)
{
    // Locked with an open password alone, so "old" is the permissions password too and gives full
    // rights over the input.
    const QString locked
        = Protected({.UserPassword = QStringLiteral("old"), .OwnerPassword = {}}, QStringLiteral("old.pdf"));
    const QString junk = WriteTestFile(m_dir, QStringLiteral("junk.pdf"), "not a document at all");
    struct Case {
        const char *Name;
        QString Input;
        QString InputPassword;
        bool Succeeds;
        PdfError Error;
    };
    // A missing and a wrong password give the same error, which lets a caller ask for the password
    // again. Junk gives Unknown, since no password would help there.
    const Case cases[] = {
        {"LockedWithItsPassword", locked, QStringLiteral("old"), true, {}},
        {"LockedWithoutPassword", locked, {}, false, PdfError::PasswordRequired},
        {"LockedWithAWrongPassword", locked, QStringLiteral("guess"), false, PdfError::PasswordRequired},
        {"NotADocument", junk, {}, false, PdfError::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString output = WriteTestFile(m_dir, Out, "earlier content");
        try {
            PdfSecurity::Protect(
                c.Input, c.InputPassword, output, {.UserPassword = QStringLiteral("new"), .OwnerPassword = {}});
            EXPECT_TRUE(c.Succeeds);
            // Opening with "new" shows that the old password was replaced and not kept beneath a
            // second layer.
            EXPECT_TRUE(ShowEncryption(output, QStringLiteral("new")).contains(QStringLiteral("R = 6")));
            // The text can be read only if the input was decrypted with its old password before
            // being encrypted again.
            EXPECT_TRUE(PdfDocument::Open(output, QStringLiteral("new"))
                            ->GetPageText(0)
                            .contains(QStringLiteral("Confidential figures")));
        } catch (const PdfException &failure) {
            EXPECT_FALSE(c.Succeeds) << failure.Message().toStdString();
            // Only the error code is compared here; the message is printed to explain a failure.
            EXPECT_EQ(failure.Error(), c.Error) << failure.Message().toStdString();
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("earlier content"));
        }
    }
}
