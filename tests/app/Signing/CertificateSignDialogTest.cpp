// The signing dialog loaded offscreen over a real model and real certificate files: what it shows, real
// keys and clicks, plain text for names that come from certificates, and screenshots for a person.

#include "app/Signing/CertificateSignViewModel.h"
#include "tests/app/kit/DialogViewFixture.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using lumivelle::signing::CertificateSignViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::TestPki;

// A subject anyone could put in a certificate: markup that must show as typed.
const QString markupName = QStringLiteral("<b>Mallory</b> & <i>Co</i>");

// The certificate files are made once and shared by the suite, while each test gets its own model
// and dialog service, so choices made in one test do not reach the next.
class CertificateSignDialogTest : public vellix::testing::DialogViewFixture
{
protected:
    static void SetUpTestSuite()
    {
        // This static method hides the one in the base class, so the base setup has to be called
        // by name.
        DialogViewFixture::SetUpTestSuite();
        s_pki = std::make_unique<TestPki>();
        // The certificate is issued before it is exported under the same name; the tests then load
        // it as "Ana Example.p12".
        s_pki->IssueLeaf(QStringLiteral("Ana Example"), TestPki::KeyKind::Ecdsa);
        s_pki->ExportPkcs12(QStringLiteral("Ana Example"));
        // Makes a self-signed certificate. -nodes leaves the key without a passphrase, so the
        // export below can read it without asking. A slash separates the fields of -subj, so the
        // ones in the name are escaped: "</b>" is passed as "<\/b>" and ends up in the certificate
        // as "</b>".
        s_pki->OpenSsl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
            QStringLiteral("-keyout"), QStringLiteral("markup.key"), QStringLiteral("-out"),
            QStringLiteral("markup.pem"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
            QStringLiteral("/CN=") + QString(markupName).replace(u'/', QStringLiteral("\\/"))});
        // Packs key and certificate under the same password that LoadFile uses by default.
        s_pki->OpenSsl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
            QStringLiteral("markup.key"), QStringLiteral("-in"), QStringLiteral("markup.pem"),
            QStringLiteral("-passout"), QStringLiteral("pass:") + QLatin1String(TestPki::Pkcs12Password),
            QStringLiteral("-out"), QStringLiteral("markup.p12")});
    }
    static void TearDownTestSuite() { s_pki.reset(); }

    // The view works on the test's own model, so loading it a second time in one test keeps what
    // the model already holds.
    void Load() { LoadView(QUrl(QStringLiteral("qrc:/Lumivelle/Signing/CertificateSignDialog.qml")), &m_model); }

    // The result is dropped because tests look at the model and the view instead. Settling
    // afterwards lets the view catch up before anything is read from it.
    void LoadFile(const QString &name, const QString &password = QString::fromLatin1(TestPki::Pkcs12Password))
    {
        (void)AwaitInTest(m_model.LoadFileAsync(s_pki->Path(name), password));
        m_view.Settle();
    }

    static std::unique_ptr<TestPki> s_pki;
    vellix::testing::ScriptedDialogService m_dialogs;
    QTemporaryDir m_noDatabase; // the model's certificate database folder holds none
    // Declared after the dialog service and the folder because it is built from both.
    CertificateSignViewModel m_model {m_dialogs, m_noDatabase.path()};
};

// Empty until SetUpTestSuite fills it, so it must not be used before the suite has started.
std::unique_ptr<TestPki> CertificateSignDialogTest::s_pki;

TEST_F(CertificateSignDialogTest, WithoutACertificateTheCalloutShowsAndSignIsDisabled)
{
    Load();
    EXPECT_TRUE(Visible(QStringLiteral("noCertificates")));
    EXPECT_FALSE(Visible(QStringLiteral("certificateCard")));
    EXPECT_FALSE(Visible(QStringLiteral("problemCallout")));
    EXPECT_FALSE(m_view.Read(QStringLiteral("signButton"), "enabled").toBool());

    LoadFile(QStringLiteral("Ana Example.p12"));
    EXPECT_FALSE(Visible(QStringLiteral("noCertificates")));
    EXPECT_TRUE(Visible(QStringLiteral("certificateCard")));
    EXPECT_TRUE(m_view.Read(QStringLiteral("signButton"), "enabled").toBool());
    // The certificate just loaded is also the selected one, which is why signing is possible
    // without a further click.
    EXPECT_EQ(m_view.Read(QStringLiteral("certificateList"), "currentIndex").toInt(), 0);
}

TEST_F(CertificateSignDialogTest, NamesFromCertificatesAreShownAsPlainText)
{
    Load();
    LoadFile(QStringLiteral("markup.p12"));
    QObject *name = m_view.Find(QStringLiteral("certificateName"));
    ASSERT_NE(name, nullptr);
    // The text property holds the source string even when an item draws it as rich text, so this
    // check alone would not show that the tags stay visible. The format is checked as well,
    // because a Qt Quick Text item by default guesses whether its text is markup.
    EXPECT_EQ(name->property("text").toString(), markupName);
    EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(m_view.Find(QStringLiteral("certificateDetails"))->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(m_view.Find(QStringLiteral("problemText"))->property("textFormat").toInt(), int(Qt::PlainText));
}

TEST_F(CertificateSignDialogTest, TypedPasswordIsMaskedAndTheServerBoxFollowsTheTimestampChoice)
{
    Load();
    QQuickItem *password = Item(QStringLiteral("filePassword"));
    ASSERT_NE(password, nullptr);
    // Keys are sent to the window, which passes them to the item with focus, so the box needs
    // focus before typing.
    password->forceActiveFocus();
    for (const char c : QByteArray("pa55")) {
        QTest::keyClick(m_view.Window(), c);
    }
    m_view.Settle();
    EXPECT_EQ(m_model.FilePassword(), QStringLiteral("pa55"));
    EXPECT_NE(password->property("echoMode").toInt(), 0); // not Normal

    EXPECT_FALSE(Visible(QStringLiteral("timestampServer")));
    Click(QStringLiteral("timestampBox"));
    EXPECT_TRUE(m_model.AddTimestamp());
    EXPECT_TRUE(Visible(QStringLiteral("timestampServer")));
    Click(QStringLiteral("visibleBox"));
    // The box starts ticked, so one click turns the visible signature off.
    EXPECT_FALSE(m_model.Visible());
    // Checked before the click, so that the true value below can be put down to the click.
    EXPECT_FALSE(m_model.ShowExpired());
    Click(QStringLiteral("showExpiredBox"));
    EXPECT_TRUE(m_model.ShowExpired());
}

TEST_F(CertificateSignDialogTest, EscapeCancelsAndSignClosesWithTheChoice)
{
    Load();
    LoadFile(QStringLiteral("Ana Example.p12"));
    // Escape closes the window and leaves no result, even though a certificate was loaded and
    // could have been used.
    QTest::keyClick(m_view.Window(), Qt::Key_Escape);
    m_view.Settle();
    EXPECT_FALSE(m_view.Window()->isVisible());
    EXPECT_FALSE(m_model.Result().has_value());

    // Shows the dialog again over the same model. The certificate loaded before Escape is still
    // there, so Sign can be clicked without loading the file again.
    Load();
    Click(QStringLiteral("signButton"));
    EXPECT_FALSE(m_view.Window()->isVisible());
    ASSERT_TRUE(m_model.Result().has_value());
    EXPECT_EQ(m_model.Result()->DisplayName(), QStringLiteral("Ana Example"));
}

TEST_F(CertificateSignDialogTest, AReasonIsPickedFromTheSuggestions)
{
    Load();
    QQuickItem *reason = Item(QStringLiteral("reasonBox"));
    ASSERT_NE(reason, nullptr);
    reason->forceActiveFocus();
    // Selects any text already in the box so that typing replaces it; otherwise the model's reason
    // might not be exactly "author".
    QTest::keySequence(m_view.Window(), QKeySequence::SelectAll);
    for (const char c : QByteArray("author")) {
        QTest::keyClick(m_view.Window(), c);
    }
    m_view.Settle();
    EXPECT_EQ(m_model.Reason(), QStringLiteral("author"));
    EXPECT_TRUE(Visible(QStringLiteral("reasonSuggestions")));
    // Picking the first suggestion replaces the typed word with the full sentence, rather than
    // adding to it.
    Click(QStringLiteral("reasonSuggestion.0"));
    EXPECT_EQ(m_model.Reason(), QStringLiteral("I am the author of this document"));
}

// Pictures for a person to look at (build/screenshots); the suite's 2x run repeats this test at double scale.
TEST_F(CertificateSignDialogTest, ScreenshotsInEveryContrastTheme)
{
    Load();
    // Taken before any file is loaded, as the empty state is gone afterwards.
    Screenshots(QStringLiteral("certificate-dialog-empty"));
    LoadFile(QStringLiteral("Ana Example.p12"));
    LoadFile(QStringLiteral("markup.p12"));
    // The wrong password comes last, after two files have loaded, so the pictures follow a failed
    // attempt with certificates already in the list.
    LoadFile(QStringLiteral("markup.p12"), QStringLiteral("wrong"));
    m_model.SetAddTimestamp(true);
    m_model.SetLocation(QStringLiteral("Lisbon"));
    // The two setters above change the model directly, without the settling that LoadFile does, so
    // the view needs it here before the pictures.
    m_view.Settle();
    Screenshots(QStringLiteral("certificate-dialog"));
}

} // namespace
