// Certificate signing in the reader over a real worker process: a test authority made by openssl, its
// PKCS #12 file chosen in the signing dialog, a loopback time-stamping authority answering with
// `openssl ts -reply`, and pdfsig and openssl judging the signed working copies.

#include "app/Editing/EditingController.h"
#include "app/Marks/MarksController.h"
#include "app/Navigation/NavigationController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Marks/MarkTool.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/StampChoice.h"
#include "app/Signatures/SignaturesController.h"
#include "app/Signing/CertificateSignViewModel.h"
#include "app/Signing/CertificateSigningController.h"
#include "app/Tabs/TabsController.h"
#include "app/Tools/ToolsController.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "engine/signing/X509Certificate.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/ReaderWorkerFixture.h"
#include "tests/engine/signing/SigningTestFiles.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/hosting/QuorinContext.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>

namespace {

using lumivelle::reader::MarkTool;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::signing::CertificateSignViewModel;
using quorin::pdfengine::PdfMark;
using vellix::testing::AwaitInTest;
using vellix::testing::LoopbackHttpServer;
using vellix::testing::RunProgram;
using vellix::testing::TestPki;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file does
// not open, the failure is recorded and the result is empty.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// What the user chooses in the signing dialog.
struct Choice {
    // Also the stem of the PKCS #12 file that the dialog loads, so it must name a leaf that
    // SetUpTestSuite exported.
    QString Certificate = QStringLiteral("Ana Example");
    bool Visible = false;
    // Without a value the time-stamp option stays off. A blank string is a different case: the
    // option is on but the address is empty.
    std::optional<QString> TimestampServer;
    bool ValidationData = false;
    QString Reason = QStringLiteral("I approve this document");
};

// A test opens a document, sets the dialog's answer with Answer and runs the command with
// SignWithDialog. An invisible signature is finished when that returns, whereas a visible one
// leaves the certificate pending until PlaceSignatureAsync is called. The results are read from
// the working copy, the marks and the notices.
class CertificateSigningControllerWorkerTest : public vellix::testing::ReaderWorkerFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_pki = std::make_unique<TestPki>();
        s_pki->IssueLeaf(QStringLiteral("Ana Example"), TestPki::KeyKind::Ecdsa);
        s_pki->ExportPkcs12(QStringLiteral("Ana Example"));
        // Its revocation responder is on this computer, which the revocation client never asks.
        s_pki->IssueLeaf(
            QStringLiteral("Olga Offline"), TestPki::KeyKind::Rsa, QStringLiteral("http://127.0.0.1:1/ocsp"));
        s_pki->ExportPkcs12(QStringLiteral("Olga Offline"));
    }
    static void TearDownTestSuite() { s_pki.reset(); }

    // The base class sets up the reader first. The time-stamping server is new for each test, so
    // its list of received requests starts empty.
    void SetUp() override
    {
        ReaderWorkerFixture::SetUp();
        // Only /tsa gives a time-stamp. Any other path answers 503, which gives the failure test a
        // server that can be reached but refuses.
        m_tsa = std::make_unique<LoopbackHttpServer>([](const LoopbackHttpServer::Request &request) {
            if (request.Path != "/tsa") {
                LoopbackHttpServer::Reply refused = LoopbackHttpServer::Ok("busy");
                refused.Status = 503;
                refused.Reason = "Service Unavailable";
                return refused;
            }
            // The request body is the time-stamp query itself, and openssl answers it with the
            // test authority.
            return LoopbackHttpServer::Ok(s_pki->TimestampReply(request.Body), "application/timestamp-reply");
        });
    }

    // The signing dialog answers with choice; counts how often it was shown.
    void Answer(Choice choice)
    {
        // The choice is captured by value because the dialog is shown long after Answer has
        // returned. A later call replaces the presenter, so a test can change the answer between
        // signatures.
        m_reader->Tools()->SetToolDialogPresenter([this, choice](QObject *dialog) -> QCoro::Task<> {
            ++m_dialogsShown;
            auto *model = qobject_cast<CertificateSignViewModel *>(dialog);
            // EXPECT rather than ASSERT: this lambda is a coroutine, and the plain return inside
            // ASSERT does not compile in one.
            EXPECT_NE(model, nullptr);
            const QString file = s_pki->Path(choice.Certificate + QStringLiteral(".p12"));
            // Must finish before SignCommand runs, since there is nothing to sign with until a
            // certificate is listed and selected.
            const bool loaded = co_await model->LoadFileAsync(file, QString::fromLatin1(TestPki::Pkcs12Password));
            EXPECT_TRUE(loaded);
            model->SetVisible(choice.Visible);
            // Both time-stamp settings come from the one optional, so a choice without a value
            // gives an unticked option and an empty address.
            model->SetAddTimestamp(choice.TimestampServer.has_value());
            model->SetTimestampServer(choice.TimestampServer.value_or(QString()));
            model->SetAddValidationData(choice.ValidationData);
            model->SetReason(choice.Reason);
            model->SignCommand()->Execute();
        });
    }

    // Keeps the path of the untouched file in m_original, against which the undo checks compare
    // the working copy byte for byte.
    PdfTabViewModel *Open()
    {
        m_original = vellix::testing::FixtureThreePagePdf(m_dir);
        PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(m_original, std::nullopt, true));
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    // Waits for the whole command, dialog included, so the signature, the pending certificate or
    // the error notice is there when it returns.
    void SignWithDialog()
    {
        AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("certificateSigning.signWithCertificateCommand")
                        ->ExecuteAsync());
    }

    [[nodiscard]] PdfPageViewModel *FirstPage() const { return m_reader->SelectedDocument()->Pages().front(); }
    // Converts PDF points, 72 to the inch, to view pixels at 96 to the inch and the current zoom.
    // At zoom 1, 100 points become about 133.3 pixels.
    [[nodiscard]] double Scale() const { return m_reader->SelectedDocument()->Zoom() * 96 / 72; }
    // Signing and undoing can change the path, so ask again after each step instead of keeping an
    // earlier answer.
    [[nodiscard]] QString WorkingCopy() const { return m_reader->SelectedDocument()->WorkingPath(); }

    // Reads the marks from the open document, not from what the page shows. The argument is the
    // page's index, so 0 is the first page.
    [[nodiscard]] std::vector<PdfMark> MarksOfFirstPage() const
    {
        return AwaitInTest(m_reader->SelectedDocument()->Document().GetMarksAsync(0));
    }

    // Returns only the printed report and does not look at the exit code, so the callers have to
    // check the text.
    [[nodiscard]] static QString Pdfsig(const QString &path)
    {
        return RunProgram(QStringLiteral("pdfsig"), {path}).Output;
    }

    // The member function passed in picks the kind, for example IsError. Each notice becomes
    // "title | message", the form that the expected texts are written in.
    [[nodiscard]] QStringList Notices(bool (quorin::ui::shell::NotificationItem::*kind)() const) const
    {
        QStringList texts;
        for (const auto *item : m_app->Shell->Notifications()->Items()) {
            if ((item->*kind)()) {
                texts.append(item->Title() + QStringLiteral(" | ") + item->Message());
            }
        }
        return texts;
    }

    // The files in the application's temporary folder besides the working copies of the history.
    [[nodiscard]] QStringList StrayTemporaryFiles() const
    {
        // A queued version snapshot pins its working copy in the folder until it has run.
        m_reader->Versions()->VersionHistory()->Pending().waitForFinished();
        QStringList stray;
        // The history holds the copies that undo and redo can return to. These and the current
        // working copy are meant to be there, and whatever else is found counts as left behind.
        const QStringList kept = m_reader->SelectedDocument()->History().Versions();
        const QDir folder(m_app->Context->Temp().Root());
        for (const QString &name : folder.entryList(QDir::Files)) {
            const QString path = folder.filePath(name);
            if (!kept.contains(path) && path != WorkingCopy()) {
                stray.append(name);
            }
        }
        return stray;
    }

    // The signature's CMS verifies over its byte range and its time-stamp token over its signature value.
    void ExpectTimestampVerifies(const QByteArray &pdf) const
    {
        using namespace vellix::testing::signing;
        // A failing ASSERT leaves only this helper, not the test that called it. It expects
        // exactly one signature in the file.
        const std::vector<SignatureOnFile> signatures = SignaturesOf(pdf);
        ASSERT_EQ(signatures.size(), 1u);
        const QByteArray token = TimestampTokenOf(signatures.front().Cms);
        ASSERT_FALSE(token.isEmpty());
        s_pki->Write(QStringLiteral("token.der"), token);
        // A signature's time-stamp covers the signature value and not the document, so this value
        // is the data that openssl checks the token against.
        s_pki->Write(QStringLiteral("value.der"), SignatureValueOf(signatures.front().Cms));
        s_pki->OpenSsl({QStringLiteral("ts"), QStringLiteral("-verify"), QStringLiteral("-token_in"),
            QStringLiteral("-in"), QStringLiteral("token.der"), QStringLiteral("-data"), QStringLiteral("value.der"),
            QStringLiteral("-CAfile"), QStringLiteral("chain.pem")});
    }

    // Shared by the suite, and also used by the server's handler and the dialog's answer, which
    // read it at the time they run.
    static std::unique_ptr<TestPki> s_pki;
    std::unique_ptr<LoopbackHttpServer> m_tsa;
    QString m_original;
    int m_dialogsShown = 0;
};

std::unique_ptr<TestPki> CertificateSigningControllerWorkerTest::s_pki;

TEST_F(CertificateSigningControllerWorkerTest, AnInvisibleSignatureWithATimestampVerifiesAndUndoRemovesIt)
{
    PdfTabViewModel *tab = Open();
    ASSERT_NE(tab, nullptr);
    tab->GoToPage(2);
    // The spaces around the address must be trimmed, or the request would not reach the server.
    // The other fields keep their defaults, so the signature is invisible.
    Answer({.TimestampServer = QStringLiteral("  ") + m_tsa->Url(QStringLiteral("/tsa")) + QStringLiteral(" ")});
    SignWithDialog();

    ASSERT_TRUE(Notices(&quorin::ui::shell::NotificationItem::IsError).isEmpty())
        << Notices(&quorin::ui::shell::NotificationItem::IsError).join(u'\n').toStdString();
    // One signature asks for one time-stamp. A second request would mean the server was asked
    // again for the same signature.
    EXPECT_EQ(m_tsa->Received().size(), 1u);
    EXPECT_FALSE(m_reader->CertificateSigning()->HasPendingCertificate());
    EXPECT_TRUE(m_reader->Editing()->CanUndo());
    const QString signedCopy = WorkingCopy();
    // The signature goes into a new working copy and the file the user opened is not written to.
    // This also lets the undo check below compare with it.
    EXPECT_NE(signedCopy, m_original);
    const QString report = Pdfsig(signedCopy);
    EXPECT_TRUE(report.contains(QStringLiteral("Signature is Valid."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Signer Certificate Common Name: Ana Example"))) << report.toStdString();
    // The signed range has to start at the first byte of the file.
    EXPECT_TRUE(report.contains(QStringLiteral("Signed Ranges: [0 - "))) << report.toStdString();
    ExpectTimestampVerifies(Bytes(signedCopy));
    // Invisible: no box on the page, no stamp.
    EXPECT_TRUE(MarksOfFirstPage().empty());
    EXPECT_TRUE(Notices(&quorin::ui::shell::NotificationItem::IsSuccess)
                    .contains(QStringLiteral("Signed by Ana Example | Save as keeps the signed file. Later changes are "
                                             "added after the signature: it stays valid and shows that the file "
                                             "changed.")));

    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("editing.undoEditCommand")->ExecuteAsync());
    // Comparing the bytes shows that undo returns to the file as it was, which is stronger than
    // finding no signature in it.
    EXPECT_EQ(Bytes(WorkingCopy()), Bytes(m_original));
    EXPECT_TRUE(m_reader->Editing()->CanRedo());
}

// The user's NSS certificate database, made by certutil and pk12util under a home folder of the test's
// own: the dialog offers its certificate, the reader asks the database password through the standard
// prompt (a wrong one first) and signs with the key where it is.
TEST_F(CertificateSigningControllerWorkerTest, ACertificateFromTheUsersDatabaseSignsAfterItsPassword)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString database = QStringLiteral("sql:") + home + QStringLiteral("/.pki/nssdb");
    // The folder is made first because certutil creates the database files in it but not the
    // folder itself.
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.pki/nssdb")));
    s_pki->Write(QStringLiteral("nss-password"), "open sesame");
    // The database has to exist before the certificate is imported, so the order of the two
    // argument lists matters.
    for (const QStringList &arguments : {QStringList {QStringLiteral("-N"), QStringLiteral("-d"), database,
                                             QStringLiteral("-f"), s_pki->Path(QStringLiteral("nss-password"))},
             QStringList {QStringLiteral("-i"), s_pki->Path(QStringLiteral("Ana Example.p12")), QStringLiteral("-d"),
                 database, QStringLiteral("-k"), s_pki->Path(QStringLiteral("nss-password")), QStringLiteral("-W"),
                 QString::fromLatin1(TestPki::Pkcs12Password)}}) {
        // The first argument tells the two steps apart: -N belongs to certutil, and the import
        // goes to pk12util.
        const auto made = RunProgram(
            arguments.front() == QStringLiteral("-N") ? QStringLiteral("certutil") : QStringLiteral("pk12util"),
            arguments);
        ASSERT_EQ(made.ExitCode, 0) << made.Output.toStdString();
    }
    const QByteArray oldHome = qgetenv("HOME");
    // Set before the dialog opens, so that the model looks in the test's database and not in that
    // of whoever runs the tests.
    qputenv("HOME", home.toUtf8());
    // Restores HOME however the test ends, since a failing ASSERT below returns early and later
    // tests in this process would otherwise keep the test's folder.
    const auto restore = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });

    ASSERT_NE(Open(), nullptr);
    // Answer is not used here because it loads a file. This dialog must sign with the one
    // certificate that the database already offers and has selected.
    m_reader->Tools()->SetToolDialogPresenter([this](QObject *dialog) -> QCoro::Task<> {
        ++m_dialogsShown;
        auto *model = qobject_cast<CertificateSignViewModel *>(dialog);
        EXPECT_NE(model, nullptr);
        EXPECT_EQ(model->Certificates().size(), 1u);
        EXPECT_EQ(model->SelectedIndex(), 0);
        model->SetVisible(false);
        model->SignCommand()->Execute();
        // Nothing is awaited in this lambda, so this statement is what makes it a coroutine, as
        // the presenter's return type requires.
        co_return;
    });
    // The wrong password is queued first. That both answers are used up by the end shows that the
    // prompt came back after the first one failed.
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("not it"));
    m_dialogs->PasswordAnswers.push_back(QStringLiteral("open sesame"));
    SignWithDialog();

    ASSERT_TRUE(Notices(&quorin::ui::shell::NotificationItem::IsError).isEmpty())
        << Notices(&quorin::ui::shell::NotificationItem::IsError).join(u'\n').toStdString();
    EXPECT_TRUE(m_dialogs->PasswordAnswers.empty());
    const QString report = Pdfsig(WorkingCopy());
    EXPECT_TRUE(report.contains(QStringLiteral("Signature is Valid."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Signer Certificate Common Name: Ana Example"))) << report.toStdString();
}

// A blank server address asks for no time-stamp at all: the signature is made without one, silently.
TEST_F(CertificateSigningControllerWorkerTest, ABlankTimestampServerSignsWithoutATimestamp)
{
    ASSERT_NE(Open(), nullptr);
    // The optional has a value, so the dialog's time-stamp option is on and only the blank address
    // keeps the request from being made.
    Answer({.TimestampServer = QStringLiteral("   ")});
    SignWithDialog();
    // CanUndo stands for "the document was signed", and the error notices are printed if it was
    // not.
    ASSERT_TRUE(m_reader->Editing()->CanUndo())
        << Notices(&quorin::ui::shell::NotificationItem::IsError).join(u'\n').toStdString();
    EXPECT_TRUE(m_tsa->Received().empty());
    const auto signatures = vellix::testing::signing::SignaturesOf(Bytes(WorkingCopy()));
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_TRUE(vellix::testing::signing::TimestampTokenOf(signatures.front().Cms).isEmpty());
    // No warning either: leaving the address blank counts as a choice and not as a time-stamp that
    // went missing.
    EXPECT_TRUE(Notices(&quorin::ui::shell::NotificationItem::IsWarning).isEmpty());
}

TEST_F(CertificateSigningControllerWorkerTest, AVisibleSignatureWaitsForItsClickAndSignsOverItsStamp)
{
    ASSERT_NE(Open(), nullptr);
    Answer({.Visible = true, .Reason = QStringLiteral("  I have reviewed this document ")});
    SignWithDialog();
    // For a visible signature the dialog only chooses the certificate. It then waits, with the
    // signature tool active, for the place on the page.
    EXPECT_TRUE(m_reader->CertificateSigning()->HasPendingCertificate());
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Signature);
    EXPECT_FALSE(m_reader->Editing()->CanUndo()); // nothing is signed before the click

    // The position is given in view pixels, so 100 and 120 points are scaled first. This call
    // stands for the user's click and does the signing.
    ASSERT_TRUE(
        AwaitInTest(m_reader->CertificateSigning()->PlaceSignatureAsync(FirstPage(), 100 * Scale(), 120 * Scale())))
        << Notices(&quorin::ui::shell::NotificationItem::IsError).join(u'\n').toStdString();
    EXPECT_FALSE(m_reader->CertificateSigning()->HasPendingCertificate());
    // Once the signature is placed the reader goes back to the select tool, so another click does
    // not try to sign again.
    EXPECT_EQ(m_reader->Marks()->Tool(), MarkTool::Select);
    const std::vector<PdfMark> marks = MarksOfFirstPage();
    ASSERT_EQ(marks.size(), 1u);
    const QStringList lines = marks.front().Text.split(u'\n');
    // The signer's name comes first and the trimmed reason last. The line between them is counted
    // but its text is not compared.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("Digitally signed by Ana Example"));
    EXPECT_EQ(lines.at(2), QStringLiteral("I have reviewed this document"));
    const QString report = Pdfsig(WorkingCopy());
    EXPECT_TRUE(report.contains(QStringLiteral("Signature is Valid."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Signature Field Name: Signature1"))) << report.toStdString();
    // The reason goes into the signature trimmed (pdfsig does not print it).
    const QByteArray signedBytes = Bytes(WorkingCopy());
    EXPECT_TRUE(signedBytes.contains("/Reason (I have reviewed this document)"));
    EXPECT_EQ(vellix::testing::signing::SignaturesOf(signedBytes).size(), 1u);

    // The stamp and the signature are one step: one undo takes both back.
    AwaitInTest(m_reader->CommandAs<quorin::ui::AsyncRelayCommand>("editing.undoEditCommand")->ExecuteAsync());
    EXPECT_EQ(Bytes(WorkingCopy()), Bytes(m_original));
    // Nothing is left to undo after one step. If the stamp and the signature were separate steps,
    // the first undo would leave the stamp on the page.
    EXPECT_FALSE(m_reader->Editing()->CanUndo());
    EXPECT_TRUE(StrayTemporaryFiles().isEmpty()) << StrayTemporaryFiles().join(u' ').toStdString();
}

// A visible signature that cannot be made takes its stamp with it: the tab, its history and the
// temporary folder are as before, and the user is told why.
TEST_F(CertificateSigningControllerWorkerTest, AFailedVisibleSignatureLeavesNoStampBehind)
{
    // A further certificate larger than the space a signature reserves in the file.
    s_pki->OpenSsl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
        QStringLiteral("-keyout"), QStringLiteral("big.key"), QStringLiteral("-out"), QStringLiteral("big.pem"),
        QStringLiteral("-subj"), QStringLiteral("/CN=Big"), QStringLiteral("-addext"),
        QStringLiteral("nsComment=") + QString(40000, u'x')});
    // The comment of 40,000 characters makes this one certificate larger than 40,000 bytes. A
    // signature carries its chain, so the certificate counts against the reserved space.
    const std::vector<quorin::pdfengine::signing::X509Certificate> longChain {
        quorin::pdfengine::signing::X509Certificate::FromEncoded(s_pki->Read(QStringLiteral("big.pem")))};
    struct Case {
        const char *Name;
        std::optional<QString> TimestampServer;
        bool LongChain;
        const char *MessageStart;
    };
    // The first two cases fail while the time-stamp is fetched, the third when the finished
    // signature does not fit. The last has an empty message start, so only the notice's title is
    // compared.
    const Case cases[] = {
        {"TimestampServerUnreachable", QStringLiteral("http://127.0.0.1:1/"), false,
            "The time-stamping server could not be reached: "},
        {"TimestampServerRefuses", m_tsa->Url(QStringLiteral("/busy")), false,
            "The time-stamping server answered 503 Service Unavailable."},
        {"SignatureTooLargeForItsSpace", std::nullopt, true, ""},
    };
    // One tab serves all the cases, so anything that a failed signature left behind would also
    // show in the cases after it.
    ASSERT_NE(Open(), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the notices of the case before, so that the single error expected below belongs
        // to this one.
        m_app->Shell->Notifications()->Clear();
        const QString before = WorkingCopy();
        Answer({.Visible = true, .TimestampServer = c.TimestampServer});
        SignWithDialog();
        // The chain is replaced between the dialog and the click, while the certificate is
        // pending, so that the signature made by the click has to hold it.
        if (c.LongChain) {
            m_reader->CertificateSigning()->SetSigningChain(longChain);
        }
        EXPECT_FALSE(AwaitInTest(
            m_reader->CertificateSigning()->PlaceSignatureAsync(FirstPage(), 100 * Scale(), 120 * Scale())));
        const QStringList errors = Notices(&quorin::ui::shell::NotificationItem::IsError);
        // ASSERT, because front() below must not be called on an empty list.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.front().startsWith(
            QStringLiteral("The document could not be signed | ") + QString::fromLatin1(c.MessageStart)))
            << errors.front().toStdString();
        // The path must be the same as before, not just the content: a failure returns to the very
        // copy the tab had.
        EXPECT_EQ(WorkingCopy(), before);
        EXPECT_FALSE(m_reader->Editing()->CanUndo());
        EXPECT_TRUE(MarksOfFirstPage().empty());
        EXPECT_FALSE(m_reader->IsBusy());
        EXPECT_TRUE(StrayTemporaryFiles().isEmpty()) << StrayTemporaryFiles().join(u' ').toStdString();
    }
}

TEST_F(CertificateSigningControllerWorkerTest, APendingCertificateGoesWithAnotherToolOrAStampAndWaitsOutATurnedView)
{
    ASSERT_NE(Open(), nullptr);
    Answer({.Visible = true});
    SignWithDialog();
    // Choosing another tool gives up the pending signature, so that a later click on the page
    // cannot sign unexpectedly.
    m_reader->Marks()->SetTool(MarkTool::Select);
    EXPECT_FALSE(m_reader->CertificateSigning()->HasPendingCertificate());

    SignWithDialog();
    // A ready-made stamp also waits for a click on the page, so choosing one takes the place of
    // the pending certificate.
    qobject_cast<quorin::ui::RelayCommand *>(m_reader->Signatures()->Command("useStampCommand"))
        ->Execute(QVariant::fromValue(lumivelle::reader::StampChoice::ReadyMade().front()));
    EXPECT_FALSE(m_reader->CertificateSigning()->HasPendingCertificate());

    SignWithDialog();
    // On a turned view the click is refused but the certificate stays pending, so the user does
    // not have to go through the dialog again.
    m_reader->Navigation()->Rotate(1);
    EXPECT_FALSE(AwaitInTest(m_reader->CertificateSigning()->PlaceSignatureAsync(FirstPage(), 100, 100)));
    EXPECT_TRUE(m_reader->CertificateSigning()->HasPendingCertificate());
    EXPECT_FALSE(m_reader->Editing()->CanUndo());
    // Each SignWithDialog showed the dialog once, and the refused click did not bring it back.
    EXPECT_EQ(m_dialogsShown, 3);
}

TEST_F(CertificateSigningControllerWorkerTest, UnreachableRevocationDataStillSignsAndNamesTheCertificates)
{
    ASSERT_NE(Open(), nullptr);
    // This certificate names a responder that is not asked, so its revocation status cannot be
    // obtained. The signature must not depend on it.
    Answer({.Certificate = QStringLiteral("Olga Offline"), .ValidationData = true});
    SignWithDialog();
    ASSERT_TRUE(m_reader->Editing()->CanUndo())
        << Notices(&quorin::ui::shell::NotificationItem::IsError).join(u'\n').toStdString();
    const QString report = Pdfsig(WorkingCopy());
    EXPECT_TRUE(report.contains(QStringLiteral("Signature is Valid."))) << report.toStdString();
    const QStringList warnings = Notices(&quorin::ui::shell::NotificationItem::IsWarning);
    // The missing data is reported in one warning that lists the certificates, not in one warning
    // for each.
    ASSERT_EQ(warnings.size(), 1);
    // Only the fixed start is compared. The names that follow are checked separately, for the
    // signer alone.
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("Some revocation data is missing | The document is signed "
                                                           "and its certificates are stored, but no revocation status "
                                                           "could be obtained for: ")))
        << warnings.front().toStdString();
    EXPECT_TRUE(warnings.front().contains(QStringLiteral("Olga Offline"))) << warnings.front().toStdString();
}

TEST_F(CertificateSigningControllerWorkerTest, ADocumentThatForbidsChangesIsNotOfferedForSigning)
{
    const QString plain = vellix::testing::FixturePlainPdf(m_dir);
    const QString locked = m_dir.filePath(QStringLiteral("locked.pdf"));
    // The user password is empty, so the file opens without a prompt. The owner password holds the
    // right to change it, and --modify=none withholds that right from anyone who opens the file
    // without it.
    const auto encrypted = RunProgram(QStringLiteral("qpdf"),
        {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--modify=none"), QStringLiteral("--"), plain, locked});
    ASSERT_EQ(encrypted.ExitCode, 0) << encrypted.Output.toStdString();
    ASSERT_NE(AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(locked, std::nullopt, true)), nullptr);
    // The presenter is set only to count: the zero below shows that the refusal comes before the
    // dialog and not after the user has filled it in.
    Answer({});
    SignWithDialog();
    EXPECT_EQ(m_dialogsShown, 0);
    // An error, which stays until the user closes it, rather than a warning that fades.
    EXPECT_TRUE(Notices(&quorin::ui::shell::NotificationItem::IsWarning).isEmpty());
    // Compares the whole list, so a second error would fail the test as well as a different text.
    EXPECT_EQ(Notices(&quorin::ui::shell::NotificationItem::IsError),
        QStringList {QStringLiteral("The document could not be signed | This document's permissions do not allow "
                                    "changes, so it cannot be signed. Open it with its permissions password to sign "
                                    "it.")});
    EXPECT_FALSE(m_reader->Editing()->CanUndo());
}

} // namespace
