// The signing dialog's model over real PKCS #12 files made by openssl: what it offers, what it refuses
// and why, the outcome, and the bounds on what a certificate file may cost to open.

#include "app/Signing/CertificateSignViewModel.h"

#include "app/Signing/Pkcs12File.h"
#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/ValueListModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace lumivelle::signing {
namespace {

using vellix::testing::AwaitInTest;
using vellix::testing::TestPki;

// Protects the PKCS #12 files these tests sign with, so Load can take it as its default and only
// the refusal cases need to pass another.
const QString password = QString::fromLatin1(TestPki::Pkcs12Password);

// Looks an expected message up by its resource key, so a change of wording does not break the
// refusal cases. It works only after SetUpTestSuite has added the string folder.
QString Text(const char *key)
{
    return quorin::localization::Localizer::Current().Get(QString::fromLatin1(key));
}

// The certificate authority is shared by the suite, while the dialogs, the empty database folder
// and the model are new for each test. No test therefore sees a certificate that another one
// loaded.
class CertificateSignViewModelTest : public ::testing::Test
{
protected:
    // Runs once, before the first test. The leaf has to be issued before it can be exported, and
    // the tests rely on "Ana Example.p12" being there already.
    static void SetUpTestSuite()
    {
        quorin::localization::Localizer::Current().AddResources(
            quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
        s_pki = std::make_unique<TestPki>();
        s_pki->IssueLeaf(QStringLiteral("Ana Example"), TestPki::KeyKind::Ecdsa);
        s_pki->ExportPkcs12(QStringLiteral("Ana Example"));
    }
    static void TearDownTestSuite() { s_pki.reset(); }

    // A self-signed certificate with the key usage given (none: no key-usage extension) in a PKCS #12
    // file protected by the test password; further pkcs12 arguments as given.
    static QString SelfSigned(
        const QString &name, const QString &keyUsage = {}, const QStringList &exportArguments = {})
    {
        // The name serves both as the file stem and as the common name. -nodes leaves the key
        // unencrypted, so the export below can read it without a passphrase.
        QStringList request {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
            name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
            QStringLiteral("/CN=") + name};
        // The option is left out altogether when no usage is given: a certificate without the
        // extension is a case of its own, not one with an empty usage.
        if (!keyUsage.isEmpty()) {
            request << QStringLiteral("-addext") << QStringLiteral("keyUsage=") + keyUsage;
        }
        s_pki->OpenSsl(request);
        // Reads the key and certificate that the first run wrote, by relative names in the
        // authority's folder. The extra arguments come last, for example "-iter 1000001" for the
        // file that is too costly to open.
        s_pki->OpenSsl(QStringList {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                           name + QStringLiteral(".key"), QStringLiteral("-in"), name + QStringLiteral(".pem"),
                           QStringLiteral("-passout"), QStringLiteral("pass:") + password, QStringLiteral("-out"),
                           name + QStringLiteral(".p12")}
            + exportArguments);
        return s_pki->Path(name + QStringLiteral(".p12"));
    }

    // Waits for the load to end and returns its verdict. It is nodiscard so that a test has to say
    // whether it expects the file to be accepted.
    [[nodiscard]] bool Load(const QString &path, const QString &filePassword = password)
    {
        return AwaitInTest(m_model.LoadFileAsync(path, filePassword));
    }

    // Files made through it stay for the rest of the suite, so a test that makes its own should
    // use a name no other test relies on.
    static std::unique_ptr<TestPki> s_pki;
    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs
        = std::make_shared<vellix::testing::ScriptedDialogService>();
    QTemporaryDir m_noDatabase; // the model's certificate database folder holds none
    // Declared last because it is constructed from the two members above: members are built in
    // this order and destroyed in reverse, so the dialogs and the folder outlive the model.
    CertificateSignViewModel m_model {*m_dialogs, m_noDatabase.path()};
};

std::unique_ptr<TestPki> CertificateSignViewModelTest::s_pki;

// The names the model lists, sorted: the database gives its certificates in an order of its own.
QStringList SortedNames(const CertificateSignViewModel &model)
{
    QStringList names;
    for (const SigningCertificate &certificate : model.Certificates()) {
        names.append(certificate.Name());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CertificateSignViewModelTest, OffersTheDatabasesCertificatesWithAKeyAndItsExpiredOnesOnlyWhenAsked)
{
    // Expired but imported together with its key, so its date is the only reason for it to be
    // missing from the first list.
    s_pki->IssueExpiredLeaf(QStringLiteral("Old Example"));
    s_pki->ExportPkcs12(QStringLiteral("Old Example"));
    QTemporaryDir folder;
    const QString database = QStringLiteral("sql:") + folder.path();
    // The database gets a password of its own, different from that of the PKCS #12 files. This is
    // what makes the entry report NeedsPassword at the end.
    s_pki->Write(QStringLiteral("db-password"), "db secret");
    const QString passwordFile = s_pki->Path(QStringLiteral("db-password"));
    // The order matters: -N creates the database that both imports write to. For pk12util, -k
    // names the file with the database's password and -W gives the password of the PKCS #12 file.
    const std::pair<const char *, QStringList> steps[] = {
        {"certutil", {QStringLiteral("-N"), QStringLiteral("-d"), database, QStringLiteral("-f"), passwordFile}},
        {"pk12util",
            {QStringLiteral("-i"), s_pki->Path(QStringLiteral("Ana Example.p12")), QStringLiteral("-d"), database,
                QStringLiteral("-k"), passwordFile, QStringLiteral("-W"), password}},
        {"pk12util",
            {QStringLiteral("-i"), s_pki->Path(QStringLiteral("Old Example.p12")), QStringLiteral("-d"), database,
                QStringLiteral("-k"), passwordFile, QStringLiteral("-W"), password}},
    };
    for (const auto &[program, arguments] : steps) {
        const auto result = vellix::testing::RunProgram(QString::fromLatin1(program), arguments);
        ASSERT_EQ(result.ExitCode, 0) << program << ": " << result.Output.toStdString();
    }

    // A model of its own, because the fixture's model looks in an empty folder and was built
    // before this database existed.
    CertificateSignViewModel model(*m_dialogs, folder.path());
    // The authority's certificates came in with the keys but have none of their own: never offered.
    EXPECT_EQ(SortedNames(model), QStringList {QStringLiteral("Ana Example")});
    EXPECT_EQ(model.SelectedIndex(), 0);
    EXPECT_FALSE(model.Certificates().front().FromFile());
    // Attached after construction, so it counts only the change that showing the expired
    // certificates causes.
    QSignalSpy listed(&model, &CertificateSignViewModel::CertificatesChanged);
    model.SetShowExpired(true);
    EXPECT_EQ(listed.count(), 1);
    EXPECT_EQ(SortedNames(model), (QStringList {QStringLiteral("Ana Example"), QStringLiteral("Old Example")}));
    // Hiding the expired certificate again brings the list back to one, so the file loaded next
    // makes exactly two.
    model.SetShowExpired(false);
    ASSERT_EQ(SortedNames(model), QStringList {QStringLiteral("Ana Example")});

    // A file certificate goes on top of the database's and is selected.
    ASSERT_TRUE(AwaitInTest(model.LoadFileAsync(SelfSigned(QStringLiteral("File Example")), password)));
    ASSERT_EQ(model.Certificates().size(), 2u);
    EXPECT_TRUE(model.Certificates().front().FromFile());
    EXPECT_EQ(model.SelectedIndex(), 0);

    // Signing with the database's certificate hands over its entry, never its key.
    model.SetSelectedIndex(1);
    // Index 1 is the database's certificate here, since the one from the file took index 0. Its
    // result carries an entry to sign through and an empty chain, unlike a result from a file.
    model.SignCommand()->Execute();
    ASSERT_TRUE(model.Result().has_value());
    EXPECT_EQ(model.Result()->DisplayName(), QStringLiteral("Ana Example"));
    EXPECT_FALSE(model.Result()->HasPrivateKey());
    ASSERT_TRUE(model.ResultEntry().has_value());
    EXPECT_TRUE(model.ResultEntry()->NeedsPassword());
    EXPECT_TRUE(model.ResultChain().empty());
}

TEST_F(CertificateSignViewModelTest, StartsWithTheDefaultsAndNothingToSignWith)
{
    EXPECT_TRUE(m_model.HasNoCertificates());
    EXPECT_FALSE(m_model.HasCertificate());
    // With an empty list there is nothing selected, so signing must stay disabled until a
    // certificate is loaded.
    EXPECT_FALSE(m_model.SignCommand()->CanExecute());
    EXPECT_EQ(m_model.Reasons().size(), 4);
    EXPECT_EQ(m_model.Reason(), QStringLiteral("I approve this document"));
    EXPECT_TRUE(m_model.Visible());
    EXPECT_FALSE(m_model.AddTimestamp());
    EXPECT_FALSE(m_model.AddValidationData());
    // Only the scheme is compared, so the default server can change without touching this test.
    EXPECT_TRUE(m_model.TimestampServer().startsWith(QStringLiteral("http://")));
    EXPECT_FALSE(m_model.HasProblem());
}

TEST_F(CertificateSignViewModelTest, AFileCertificateGoesOnTopWithItsIssuersAsChain)
{
    const QString file = s_pki->Path(QStringLiteral("Ana Example.p12"));
    ASSERT_TRUE(Load(file));
    ASSERT_TRUE(Load(file)); // the same file twice is listed twice
    ASSERT_EQ(m_model.Certificates().size(), 2u);
    // The newest entry is put in front and selected, so the selection stays at 0 although the list
    // grew.
    EXPECT_EQ(m_model.SelectedIndex(), 0);
    EXPECT_EQ(m_model.CertificatesModel()->Count(), 2);
    const SigningCertificate &entry = m_model.Certificates().front();
    EXPECT_TRUE(entry.FromFile());
    EXPECT_EQ(entry.Name(), QStringLiteral("Ana Example"));
    // The issuer is the intermediate authority that signed the leaf, not the root above it.
    EXPECT_EQ(entry.Issuer(), QStringLiteral("Vellix Test Issuing CA"));
    // Only the start is compared, because the date that follows depends on when the authority was
    // made.
    EXPECT_TRUE(entry.Details().startsWith(QStringLiteral("Issued by Vellix Test Issuing CA · valid until ")));
    EXPECT_FALSE(entry.IsSelfSigned());
    // The intermediate and the root, never a copy of the signer itself.
    ASSERT_EQ(entry.Chain().size(), 2u);
    for (const auto &issuer : entry.Chain()) {
        EXPECT_NE(issuer.Thumbprint(), entry.Certificate().Thumbprint());
        EXPECT_FALSE(issuer.HasPrivateKey());
    }
    EXPECT_TRUE(m_model.SignCommand()->CanExecute());
}

TEST_F(CertificateSignViewModelTest, SignGivesTheChoiceWhichOutlivesDispose)
{
    ASSERT_TRUE(Load(s_pki->Path(QStringLiteral("Ana Example.p12"))));
    QSignalSpy closing(&m_model, &CertificateSignViewModel::closeRequested);
    m_model.SignCommand()->Execute();
    EXPECT_EQ(closing.count(), 1);
    // Dispose empties the list, but the caller reads the result after the dialog has closed. The
    // chosen certificate must therefore keep its key and its two issuers.
    m_model.Dispose();
    EXPECT_TRUE(m_model.HasNoCertificates());
    ASSERT_TRUE(m_model.Result().has_value());
    EXPECT_TRUE(m_model.Result()->HasPrivateKey());
    EXPECT_EQ(m_model.ResultChain().size(), 2u);
}

TEST_F(CertificateSignViewModelTest, CancelLeavesNoResult)
{
    ASSERT_TRUE(Load(s_pki->Path(QStringLiteral("Ana Example.p12"))));
    QSignalSpy closing(&m_model, &CertificateSignViewModel::closeRequested);
    m_model.CancelCommand()->Execute();
    // Cancelling asks to close just as signing does, so the missing result is all that tells the
    // caller the two apart.
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(m_model.Result().has_value());
    EXPECT_TRUE(m_model.ResultChain().empty());
}

TEST_F(CertificateSignViewModelTest, RefusedFilesSayWhyAndChangeNothingElse)
{
    // One good certificate is loaded first, so that each refusal has a list and a selection it
    // could wrongly disturb.
    ASSERT_TRUE(Load(s_pki->Path(QStringLiteral("Ana Example.p12"))));
    // The certificate goes in without its key, so the file opens with the right password and is
    // refused only for what it lacks.
    s_pki->OpenSsl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"),
        QStringLiteral("-in"), QStringLiteral("Ana Example.pem"), QStringLiteral("-passout"),
        QStringLiteral("pass:") + password, QStringLiteral("-out"), QStringLiteral("nokey.p12")});
    // One byte over the limit. The content is no certificate either, yet the expected answer is
    // "costly" and not "failed", so the size has to be judged before the content.
    s_pki->Write(QStringLiteral("huge.p12"), QByteArray(Pkcs12File::MaxFileBytes + 1, '\x30'));
    s_pki->Write(QStringLiteral("garbage.p12"), QByteArray("not a certificate file"));
    struct Case {
        const char *Name;
        QString File;
        QString Password;
        const char *ProblemKey;
    };
    // Three answers are told apart: the file could not be opened, it opened but holds nothing that
    // can sign, or opening it would cost too much. The SelfSigned entries run openssl while this
    // table is being built.
    const Case cases[] = {
        {"WrongPassword", s_pki->Path(QStringLiteral("Ana Example.p12")), QStringLiteral("wrong"),
            "pdf.cert.file.failed"},
        {"EmptyPasswordIsTried", s_pki->Path(QStringLiteral("Ana Example.p12")), QString(), "pdf.cert.file.failed"},
        {"NotPkcs12", s_pki->Path(QStringLiteral("garbage.p12")), password, "pdf.cert.file.failed"},
        {"NoPrivateKey", s_pki->Path(QStringLiteral("nokey.p12")), password, "pdf.cert.file.cannotSign"},
        {"KeyEnciphermentOnly", SelfSigned(QStringLiteral("Encipher Only"), QStringLiteral("keyEncipherment")),
            password, "pdf.cert.file.cannotSign"},
        {"LargerThanACertificateFile", s_pki->Path(QStringLiteral("huge.p12")), password, "pdf.cert.file.costly"},
        // Three derivations of just over a million rounds each: refused before any of them runs.
        {"TooManyRounds", SelfSigned(QStringLiteral("Slow"), {}, {QStringLiteral("-iter"), QStringLiteral("1000001")}),
            password, "pdf.cert.file.costly"},
    };
    // All cases share one model, so each also checks that the refusals before it left the single
    // certificate in place and that loading has ended.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Load(c.File, c.Password));
        EXPECT_EQ(m_model.Problem(), Text(c.ProblemKey));
        EXPECT_EQ(m_model.Certificates().size(), 1u);
        EXPECT_EQ(m_model.SelectedIndex(), 0);
        EXPECT_FALSE(m_model.IsLoading());
    }
    // The next attempt starts without the last problem.
    ASSERT_TRUE(Load(s_pki->Path(QStringLiteral("Ana Example.p12"))));
    EXPECT_FALSE(m_model.HasProblem());
}

TEST_F(CertificateSignViewModelTest, KeyUsageDecidesWhatCanSign)
{
    struct Case {
        const char *Name;
        QString KeyUsage;
        bool Offered;
    };
    // A certificate without the extension is not restricted and can sign. Either of the two
    // signing usages is enough by itself, while a key meant only for encrypting other keys is
    // refused.
    const Case cases[]
        = {{"NoKeyUsageExtension", {}, true}, {"DigitalSignature", QStringLiteral("digitalSignature"), true},
            {"NonRepudiationOnly", QStringLiteral("nonRepudiation"), true},
            {"KeyEnciphermentOnly", QStringLiteral("keyEncipherment"), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = SelfSigned(QString::fromLatin1(c.Name), c.KeyUsage);
        EXPECT_EQ(Load(file), c.Offered);
        if (c.Offered) {
            // The model is shared by the cases and the newest entry comes first, so front() is the
            // file just loaded. A self-signed certificate has no issuer besides itself, hence the
            // empty chain.
            EXPECT_TRUE(m_model.Certificates().front().IsSelfSigned());
            EXPECT_TRUE(m_model.Certificates().front().Chain().empty());
        }
    }
}

TEST_F(CertificateSignViewModelTest, OpenFileUsesThePasswordTypedBeforehand)
{
    // The answers are used in order: the empty one stands for a cancelled picker, the second picks
    // the file.
    m_dialogs->OpenFilesAnswers.push_back({});
    m_dialogs->OpenFilesAnswers.push_back({s_pki->Path(QStringLiteral("Ana Example.p12"))});
    // Set once, before both attempts, so it must survive the cancelled picker for the second
    // attempt to open the file.
    m_model.SetFilePassword(password);
    AwaitInTest(m_model.OpenFileCommand()->ExecuteAsync());
    EXPECT_TRUE(m_model.HasNoCertificates()); // a cancelled picker changes nothing
    AwaitInTest(m_model.OpenFileCommand()->ExecuteAsync());
    EXPECT_EQ(m_model.Certificates().size(), 1u);
    // Both attempts asked for a file, including the cancelled one.
    ASSERT_EQ(m_dialogs->Asked.size(), 2u);
    ASSERT_TRUE(m_dialogs->Asked.back().Filters.has_value());
    EXPECT_EQ(m_dialogs->Asked.back().Filters->front().Patterns,
        (QStringList {QStringLiteral("*.pfx"), QStringLiteral("*.p12")}));
}

TEST_F(CertificateSignViewModelTest, ReasonSuggestionsMatchAnywhereIgnoringCase)
{
    // An empty reason filters nothing, so the whole list is suggested.
    m_model.SetReason(QString());
    EXPECT_EQ(m_model.ReasonSuggestions(), m_model.Reasons());
    // Matches inside "reviewed", in the middle of the sentence and in another case, so neither a
    // prefix match nor a case-sensitive one would find it.
    m_model.SetReason(QStringLiteral("REVIEW"));
    EXPECT_EQ(m_model.ReasonSuggestions(), QStringList {QStringLiteral("I have reviewed this document")});
    m_model.SetReason(QStringLiteral("my own words"));
    EXPECT_TRUE(m_model.ReasonSuggestions().isEmpty());
}

} // namespace
} // namespace lumivelle::signing
