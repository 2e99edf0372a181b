/*
 * Sends qpdf results through the check that lets success and warnings pass and turns other
 * outcomes into a PdfException. The first test uses made-up results to pin down error kind and
 * text; the second runs real qpdf jobs to show that Run applies the same translation. Both catch
 * the exception as a plain value, so its parts can be compared one by one.
 */
#include "engine/security/PdfSecurity.h"

#include "engine/PdfException.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

namespace {

// The defaults describe an action that did not throw, so {} in the table means "no failure".
// Unknown is also a real error kind, so Failed is needed to tell the two apart.
struct Outcome {
    bool Failed = false;
    PdfError Error = PdfError::Unknown;
    QString Message;
};

// Only PdfException is turned into an outcome; another exception type passes through and fails the
// test.
template<typename Action>
Outcome Attempt(Action action)
{
    try {
        action();
        return {};
    } catch (const PdfException &failure) {
        return {true, failure.Error(), failure.Message()};
    }
}

} // namespace

TEST(PdfSecurityTest, AcceptsSuccessAndWarningsAndTranslatesFailures)
{
    struct Case {
        const char *Name;
        native::QpdfResult Result;
        Outcome Expected;
    };
    // Mentions a password without saying that it is invalid, so the kind is PasswordRequired but
    // qpdf's own text is kept.
    const QString passwordText = QStringLiteral("qpdf: --password-mode must be given as --password-mode={auto,bytes}");
    const Case cases[] = {
        {"Success", {0, QStringLiteral("")}, {}},
        {"WarningsOnly", {3, QStringLiteral("WARNING: file is damaged")}, {}},
        {"WrongPasswordAnyCase", {2, QStringLiteral("qpdf: in.pdf: INVALID Password")},
         {true, PdfError::PasswordRequired, QStringLiteral("The password is not correct.")}},
        {"SilentFailure", {2, QString()},
         {true, PdfError::Unknown, QStringLiteral("The document could not be written.")}},
        {"OtherPasswordMessageKeepsQpdfsText", {2, passwordText}, {true, PdfError::PasswordRequired, passwordText}},
        {"OtherFailure", {2, QStringLiteral("qpdf: in.pdf: not a PDF file")},
         {true, PdfError::Unknown, QStringLiteral("qpdf: in.pdf: not a PDF file")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Check returns normally for exit codes 0 and 3, which leaves the default outcome.
        const Outcome outcome = Attempt([&] { PdfSecurity::Check(c.Result); });
        EXPECT_EQ(outcome.Failed, c.Expected.Failed);
        EXPECT_EQ(outcome.Error, c.Expected.Error);
        EXPECT_EQ(outcome.Message, c.Expected.Message);
    }
}

TEST(PdfSecurityTest, RunsRealJobsThroughTheCheck)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    // The order matters: the empty document made here is the input of the encryption job below.
    PdfSecurity::Run({QStringLiteral("qpdf"), QStringLiteral("--empty"), plain});
    PdfSecurity::Run({QStringLiteral("qpdf"), QStringLiteral("--encrypt"), QStringLiteral("user"),
                      QStringLiteral("owner"), QStringLiteral("256"), QStringLiteral("--"), plain, locked});

    const Outcome wrong = Attempt([&] {
        PdfSecurity::Run({QStringLiteral("qpdf"), QStringLiteral("--password=nope"), locked,
                          dir.filePath(QStringLiteral("out.pdf"))});
    });
    EXPECT_TRUE(wrong.Failed);
    EXPECT_EQ(wrong.Error, PdfError::PasswordRequired);
    EXPECT_EQ(wrong.Message, QStringLiteral("The password is not correct."));

    const Outcome missing = Attempt([&] {
        PdfSecurity::Run({QStringLiteral("qpdf"), dir.filePath(QStringLiteral("absent.pdf")),
                          dir.filePath(QStringLiteral("out.pdf"))});
    });
    EXPECT_TRUE(missing.Failed);
    EXPECT_EQ(missing.Error, PdfError::Unknown);
    // qpdf's own text must survive, since it names the file that could not be opened.
    EXPECT_TRUE(missing.Message.contains(QStringLiteral("absent.pdf"))) << missing.Message.toStdString();
}
