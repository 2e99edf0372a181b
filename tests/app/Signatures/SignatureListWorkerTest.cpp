// The reader's signature list over a real worker process: files signed in the test with a PKCS #12 made
// by openssl, judged by pdfsig beside the list; a change after signing; an unsigned document; a working
// copy that can no longer be read; and markup in a signed reason, shown literally by the list's window.

#include "app/Editing/EditingController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/SignatureList/SignatureRow.h"
#include "app/SignatureList/SignaturesViewModel.h"
#include "app/Signatures/SignaturesController.h"
#include "app/Tabs/TabsController.h"
#include "app/Tools/ToolsController.h"
#include "engine/signing/PdfSignatureValidator.h"
#include "engine/signing/PdfSigner.h"
#include "engine/signing/X509Certificate.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/QmlHarness.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QFile>
#include <QFontMetricsF>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <optional>

using lumivelle::reader::PdfTabViewModel;
using lumivelle::signing::SignatureRow;
using lumivelle::signing::SignaturesViewModel;
using quorin::pdfengine::signing::PdfSignatureInfo;
using quorin::pdfengine::signing::PdfSignatureStatus;
using quorin::pdfengine::signing::PdfSignatureValidator;
using quorin::pdfengine::signing::PdfSigner;
using quorin::pdfengine::signing::PdfSignRequest;
using quorin::pdfengine::signing::X509Certificate;
using vellix::testing::AwaitInTest;
using vellix::testing::RunProgram;
using vellix::testing::TestPki;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// What pdfsig says of a file's first signature.
struct PdfsigReport {
    bool Intact = false; // "Signature is Valid."
    bool Trusted = false; // "Certificate is Trusted."
    bool Whole = false; // "Total document signed"
    QString Output;

    // The verdict pdfsig's findings imply for the list.
    [[nodiscard]] PdfSignatureStatus Implied() const
    {
        if (!Intact) {
            return PdfSignatureStatus::Invalid;
        }
        return Trusted ? PdfSignatureStatus::Valid : PdfSignatureStatus::ValidUntrusted;
    }
};

PdfsigReport Pdfsig(const QString &path)
{
    const vellix::testing::ProgramResult run = RunProgram(QStringLiteral("pdfsig"), {path});
    PdfsigReport report;
    report.Output = run.Output;
    for (const QString &line : run.Output.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("Signature Validation:"))) {
            report.Intact = line.contains(QStringLiteral("Signature is Valid."));
        } else if (line.contains(QStringLiteral("Certificate Validation:"))) {
            report.Trusted = line.contains(QStringLiteral("Certificate is Trusted."));
        } else if (line.trimmed() == QStringLiteral("- Total document signed")) {
            report.Whole = true;
        }
    }
    // Both judgements must be there: a missing line would pass for "not trusted".
    EXPECT_TRUE(run.Output.contains(QStringLiteral("Signature Validation:"))) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("Certificate Validation:"))) << run.Output.toStdString();
    return report;
}

class SignatureListWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    static void SetUpTestSuite()
    {
        vellix::testing::AddStringTables();
        pki = new TestPki();
        pki->IssueLeaf(QStringLiteral("signer"), TestPki::KeyKind::Rsa);
        pki->ExportPkcs12(QStringLiteral("signer"));
    }

    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }

    // A copy of source (the one-page fixture when none is given) signed invisibly on its first page by the
    // test authority's signer; password opens an encrypted source.
    [[nodiscard]] QString SignedFixture(const PdfSignRequest &request, const QString &source = {},
        const std::optional<QString> &password = std::nullopt)
    {
        const auto signer = X509Certificate::FromPkcs12(
            pki->Read(QStringLiteral("signer.p12")), QString::fromLatin1(TestPki::Pkcs12Password));
        const QString input = source.isEmpty() ? vellix::testing::FixturePlainPdf(m_dir) : source;
        const QByteArray signedPdf
            = PdfSigner::Sign(ReadFile(input), request, signer.Certificate, {}, password, signer.OtherCertificates);
        const QString path = m_dir.filePath(QStringLiteral("signed.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(signedPdf);
        return path;
    }

    [[nodiscard]] PdfTabViewModel *Open(const QString &path)
    {
        PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true));
        EXPECT_NE(tab, nullptr) << Errors().join(u'\n').toStdString();
        return tab;
    }

    // Runs the reader's command; the rows of the list it showed, or none when it showed no list. look,
    // when given, sees the list's model while the window would be open.
    [[nodiscard]] std::optional<std::vector<SignatureRow>> ShowList(
        std::function<void(SignaturesViewModel &)> look = {})
    {
        std::optional<std::vector<SignatureRow>> shown;
        m_reader->Tools()->SetToolDialogPresenter([&shown, look](QObject *model) -> QCoro::Task<> {
            auto *list = qobject_cast<SignaturesViewModel *>(model);
            EXPECT_NE(list, nullptr);
            if (list != nullptr) {
                shown = list->Rows();
                if (look) {
                    look(*list);
                }
            }
            co_return;
        });
        AwaitInTest(
            qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader->Signatures()->Command("showSignaturesCommand"))
                ->ExecuteAsync());
        return shown;
    }

    // The notifications of one severity as "title | message", oldest first.
    [[nodiscard]] QStringList Notices(bool (quorin::ui::shell::NotificationItem::*is)() const) const
    {
        QStringList notices;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if ((item->*is)()) {
                notices.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return notices;
    }

    static inline TestPki *pki = nullptr;
};

TEST_F(SignatureListWorkerTest, ASignedFileShowsTheVerdictPdfsigImpliesAndALaterChangeShowsTheValidatorsMessage)
{
    const QString path
        = SignedFixture(PdfSignRequest {.Reason = QStringLiteral("Approved"), .Location = QStringLiteral("Oslo")});
    const PdfsigReport signedReport = Pdfsig(path);
    ASSERT_TRUE(signedReport.Intact) << signedReport.Output.toStdString();
    ASSERT_TRUE(signedReport.Whole) << signedReport.Output.toStdString();
    ASSERT_NE(Open(path), nullptr);

    const std::optional<std::vector<SignatureRow>> before = ShowList();
    ASSERT_TRUE(before.has_value()) << Errors().join(u'\n').toStdString();
    ASSERT_EQ(before->size(), 1U);
    const SignatureRow &signedRow = before->front();
    // The test authority is not trusted on this computer, by us or by pdfsig.
    EXPECT_EQ(signedRow.Info().Status, signedReport.Implied()) << signedReport.Output.toStdString();
    EXPECT_EQ(signedRow.Info().Status, PdfSignatureStatus::ValidUntrusted);
    EXPECT_EQ(signedRow.Status(), QStringLiteral("Unchanged — but the certificate is not trusted on this computer"));
    EXPECT_EQ(signedRow.Purpose(), QStringLiteral("Approved · Oslo"));
    EXPECT_EQ(signedRow.Changes(), QStringLiteral("Covers the whole file."));
    EXPECT_EQ(signedRow.Page(), QStringLiteral("On page 1"));

    // A page turned after signing is appended as an update: the signature stays intact and the list says
    // the file changed after it, with what the validator makes of the changed copy.
    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("editing.rotatePagesRightCommand")->ExecuteAsync());
    PdfTabViewModel *changed = m_reader->SelectedDocument();
    ASSERT_NE(changed->WorkingPath(), path) << Errors().join(u'\n').toStdString();
    const PdfsigReport changedReport = Pdfsig(changed->WorkingPath());
    EXPECT_FALSE(changedReport.Whole) << changedReport.Output.toStdString();
    const std::vector<PdfSignatureInfo> expected = PdfSignatureValidator::Validate(ReadFile(changed->WorkingPath()));

    const std::optional<std::vector<SignatureRow>> after = ShowList();
    ASSERT_TRUE(after.has_value()) << Errors().join(u'\n').toStdString();
    ASSERT_EQ(after->size(), 1U);
    ASSERT_EQ(expected.size(), 1U);
    const SignatureRow &changedRow = after->front();
    EXPECT_EQ(changedRow.Info().Status, changedReport.Implied()) << changedReport.Output.toStdString();
    EXPECT_EQ(changedRow.Info(), expected.front());
    EXPECT_EQ(changedRow.Detail(), expected.front().Detail);
    EXPECT_TRUE(changedRow.ChangedAfter());
    // The headline follows the worst fact: no longer "Unchanged" once the file changed after signing.
    EXPECT_EQ(changedRow.Status(),
        QStringLiteral("Signed content unchanged — but the file was changed after this signature"));
    EXPECT_EQ(changedRow.Changes(),
        QStringLiteral(
            "The file was changed after this signature (for example comments, form values or another signature)."));

    // Undo brings back the file as signed, and the list follows it.
    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("editing.undoEditCommand")->ExecuteAsync());
    const std::optional<std::vector<SignatureRow>> undone = ShowList();
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->front().Changes(), QStringLiteral("Covers the whole file."));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(SignatureListWorkerTest, AnEncryptedDocumentIsCheckedWithThePasswordItWasOpenedWith)
{
    const QString path = SignedFixture(PdfSignRequest {.Reason = QStringLiteral("Approved")},
        vellix::testing::FixtureEncryptedPdf(m_dir), vellix::testing::FixturePassword());
    m_dialogs->PasswordAnswers.push_back(vellix::testing::FixturePassword());
    ASSERT_NE(Open(path), nullptr);

    const std::optional<std::vector<SignatureRow>> shown = ShowList();
    ASSERT_TRUE(shown.has_value()) << Errors().join(u'\n').toStdString();
    ASSERT_EQ(shown->size(), 1U);
    EXPECT_EQ(shown->front().Info().Status, PdfSignatureStatus::ValidUntrusted)
        << shown->front().Detail().toStdString();
    // The reason is stored encrypted: it reads only with the password.
    EXPECT_EQ(shown->front().Purpose(), QStringLiteral("Approved"));
}

// Opening a signed file says so at once, and the notice's action shows the list; an unsigned file, or one
// opened without the user (a restored workspace), brings no such notice.
TEST_F(SignatureListWorkerTest, OpeningASignedFileSaysSoAndOffersTheCheck)
{
    const QString path = SignedFixture(PdfSignRequest {.Reason = QStringLiteral("Approved")});
    ASSERT_NE(Open(path), nullptr);
    const QStringList notices = Notices(&quorin::ui::shell::NotificationItem::IsInfo);
    ASSERT_EQ(notices,
        QStringList {QStringLiteral("Signatures in this document: 1 | Check whether they are intact and trusted.")});
    const quorin::ui::shell::NotificationItem *notice = m_app->Shell->Notifications()->At(0);
    ASSERT_EQ(notice->Actions().size(), 1U);
    EXPECT_EQ(notice->Actions()[0].Text, QStringLiteral("Check signatures"));
    EXPECT_TRUE(notice->Actions()[0].IsPrimary);
    std::optional<std::vector<SignatureRow>> shown;
    m_reader->Tools()->SetToolDialogPresenter([&shown](QObject *model) -> QCoro::Task<> {
        if (auto *list = qobject_cast<SignaturesViewModel *>(model)) {
            shown = list->Rows();
        }
        co_return;
    });
    QMetaObject::invokeMethod(notice->Actions()[0].Command, "execute");
    ASSERT_TRUE(vellix::testing::RunUntil([&shown] { return shown.has_value(); }));
    EXPECT_EQ(shown->size(), 1U);

    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeAllCommand")->ExecuteAsync());
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, false)), nullptr);
    ASSERT_NE(Open(vellix::testing::FixturePlainPdf(m_dir)), nullptr);
    EXPECT_EQ(Notices(&quorin::ui::shell::NotificationItem::IsInfo).size(), 1);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(SignatureListWorkerTest, AnUnsignedDocumentSaysSoAndOpensNoList)
{
    ASSERT_NE(Open(vellix::testing::FixturePlainPdf(m_dir)), nullptr);
    EXPECT_FALSE(ShowList().has_value());
    EXPECT_EQ(Notices(&quorin::ui::shell::NotificationItem::IsInfo).last(),
        QStringLiteral("No signatures | This document has no digital signatures."));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(SignatureListWorkerTest, AWorkingCopyThatCannotBeReadIsReportedAndOpensNoList)
{
    const QString path = SignedFixture({});
    ASSERT_NE(Open(path), nullptr);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(ShowList().has_value());
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("The signatures could not be checked | ")))
        << errors.front().toStdString();
}

TEST_F(SignatureListWorkerTest, MarkupInASignedReasonShowsLiterally)
{
    const QString markup = QStringLiteral("<b>Approved</b> <font color=\"red\">&amp; final</font>");
    ASSERT_NE(Open(SignedFixture(PdfSignRequest {.Reason = markup})), nullptr);
    const vellix::testing::CurrentTheme theme;

    bool looked = false;
    const auto shown = ShowList([&looked, &markup](SignaturesViewModel &model) {
        vellix::testing::QmlHarness view;
        view.Load(QUrl(QStringLiteral("qrc:/Lumivelle/SignatureList/SignaturesDialog.qml")),
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&model)}});
        view.Settle();
        auto *purpose = qobject_cast<QQuickItem *>(
            view.Find(QStringLiteral("purpose"), view.Find(QStringLiteral("signatureCard0"))));
        ASSERT_NE(purpose, nullptr);
        EXPECT_EQ(purpose->property("text").toString(), markup);
        EXPECT_EQ(purpose->property("textFormat").toInt(), int(Qt::PlainText));
        // Drawn as typed: the tags take their room on the line instead of vanishing into formatting.
        const QFontMetricsF metrics(purpose->property("font").value<QFont>());
        EXPECT_NEAR(purpose->property("contentWidth").toReal(), metrics.horizontalAdvance(markup), 2.0);
        looked = true;
    });
    ASSERT_TRUE(shown.has_value()) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(shown->front().Purpose(), markup);
    EXPECT_TRUE(looked);
}

} // namespace
