// The user's NSS certificate database as a signing store: a private database made with certutil and
// pk12util holds a CA-issued key behind a database password, and a SoftHSM token loaded into it holds
// another. Signing through either gives signatures that pdfsig, openssl cms and our validator accept.

#include "engine/signing/NssCertificateStore.h"

#include "engine/signing/CryptographicException.h"
#include "engine/signing/PdfSignatureValidator.h"
#include "engine/signing/PdfSigner.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/engine/signing/SigningTestFiles.h"
#include "tests/engine/writing/WritingTestSupport.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorin::pdfengine::signing {
namespace {

using namespace vellix::testing;
using namespace vellix::testing::signing;
using vellix::testing::writing::OnePagePdf;

// Used in two ways: written to a file for the NSS tools, and passed to Unlock by the test.
constexpr char databasePassword[] = "db-secret";
// Set when the token is initialised, then needed again to import the key and to unlock the entry.
constexpr char tokenPin[] = "2468";
// pk12util picks the token by this label, and the store must report it as the entry's token name.
constexpr char tokenLabel[] = "Vellix Test Token";

// The authority, database and token are made once for the suite and shared by its tests, since
// creating them means running several outside programs. Each test opens the store for itself and
// lets it close again, because a store left open would keep another database from opening.
class NssCertificateStoreTest : public ::testing::Test
{
protected:
    // The steps build on each other: the authority supplies the files, the database must exist
    // before a key can be imported, and the token is attached to that finished database.
    static void SetUpTestSuite()
    {
        pki = new TestPki();
        // Both keys are exported as PKCS #12 because pk12util imports that format. One goes into
        // the database itself, the other onto the token.
        for (const QString &name : {QStringLiteral("nss-signer"), QStringLiteral("token-signer")}) {
            pki->IssueLeaf(name, TestPki::KeyKind::Rsa);
            pki->ExportPkcs12(name);
        }
        folder = new QTemporaryDir();
        // The "sql:" prefix tells the NSS tools which database format to use. The tests give
        // NssCertificateStore::Open the bare folder path instead.
        database = QStringLiteral("sql:") + folder->path();
        pki->Write(QStringLiteral("db-password"), databasePassword);
        // -N creates the database and -f reads its password from a file, so certutil does not stop
        // to ask for one.
        Run(QStringLiteral("certutil"),
            {QStringLiteral("-N"), QStringLiteral("-d"), database, QStringLiteral("-f"), PasswordFile()});
        // Two passwords are involved: -k names the file with the database's password, while -W
        // gives the one protecting the PKCS #12 file.
        Run(QStringLiteral("pk12util"),
            {QStringLiteral("-i"), pki->Path(QStringLiteral("nss-signer.p12")), QStringLiteral("-d"), database,
                QStringLiteral("-k"), PasswordFile(), QStringLiteral("-W"), QLatin1String(TestPki::Pkcs12Password)});
        // A token that cannot be set up is remembered as text instead of failing here, so the
        // tests of the plain database still run.
        tokenProblem = new QString(AddToken());
    }
    static void TearDownTestSuite()
    {
        delete tokenProblem;
        delete folder;
        delete pki;
    }

    // The file is written during suite setup, before the first tool that reads it is started.
    static QString PasswordFile() { return pki->Path(QStringLiteral("db-password")); }

    // Returns void because ASSERT_EQ needs that; a failure leaves this helper only, with the
    // program's output in the report.
    static void Run(const QString &program, const QStringList &arguments)
    {
        const ProgramResult result = RunProgram(program, arguments);
        ASSERT_EQ(result.ExitCode, 0) << program.toStdString() << ": " << result.Output.toStdString();
    }

    // Loads SoftHSM into the database as a PKCS #11 module and puts a key and certificate on a fresh token
    // there; the reason when that cannot be done, else empty.
    static QString AddToken()
    {
        const QString module = QStringLiteral("/usr/lib/softhsm/libsofthsm2.so");
        if (!QFile::exists(module)) {
            return QStringLiteral("SoftHSM is not installed (") + module + QLatin1Char(')');
        }
        const QString tokens = folder->filePath(QStringLiteral("tokens"));
        QDir().mkpath(tokens);
        // The token's storage lies inside the temporary folder, so the test leaves the user's own
        // tokens alone.
        pki->Write(QStringLiteral("softhsm2.conf"), "directories.tokendir = " + tokens.toUtf8() + "\n");
        // SoftHSM finds its configuration through this variable, so it has to be set before the
        // module is loaded, be it by a tool or by the store in this process.
        qputenv("SOFTHSM2_CONF", pki->Path(QStringLiteral("softhsm2.conf")).toUtf8());
        // The order counts: the token is initialised first, then the module is added to the
        // database, and only then can pk12util reach the token through -h and its label. This
        // import needs three secrets: -K the token's PIN, -k the database password and -W that of
        // the PKCS #12 file.
        const QList<std::pair<QString, QStringList>> steps {
            {QStringLiteral("softhsm2-util"),
                {QStringLiteral("--init-token"), QStringLiteral("--free"), QStringLiteral("--label"),
                    QLatin1String(tokenLabel), QStringLiteral("--pin"), QLatin1String(tokenPin),
                    QStringLiteral("--so-pin"), QStringLiteral("13579")}},
            {QStringLiteral("modutil"),
                {QStringLiteral("-dbdir"), database, QStringLiteral("-add"), QStringLiteral("SoftHSM"),
                    QStringLiteral("-libfile"), module, QStringLiteral("-force")}},
            {QStringLiteral("pk12util"),
                {QStringLiteral("-i"), pki->Path(QStringLiteral("token-signer.p12")), QStringLiteral("-d"), database,
                    QStringLiteral("-h"), QLatin1String(tokenLabel), QStringLiteral("-K"), QLatin1String(tokenPin),
                    QStringLiteral("-k"), PasswordFile(), QStringLiteral("-W"),
                    QLatin1String(TestPki::Pkcs12Password)}},
        };
        // Stops at the first failing step, since the later ones need its result, and reports that
        // program's name and output.
        for (const auto &[program, arguments] : steps) {
            const ProgramResult result = RunProgram(program, arguments);
            if (result.ExitCode != 0) {
                return program + QStringLiteral(" could not set up the token: ") + result.Output.trimmed();
            }
        }
        return {};
    }

    // The pointer leads into the caller's vector, so it is valid only while that vector lives
    // unchanged. No match gives nullptr, which callers assert on before using it.
    static const NssCertificateStore::Entry *Find(
        const std::vector<NssCertificateStore::Entry> &entries, const QString &name)
    {
        for (const NssCertificateStore::Entry &entry : entries) {
            if (entry.Certificate().DisplayName() == name) {
                return &entry;
            }
        }
        return nullptr;
    }

    // Signs a one-page PDF through the entry, with a time-stamp from the test authority.
    static QByteArray SignThrough(const NssCertificateStore::Entry &entry)
    {
        // The signer gets a certificate without a key and two callbacks: one has the entry sign
        // the content, the other fetches the time-stamp. The first holds the entry by reference,
        // so the entry must outlive this call.
        return PdfSigner::Sign(
            OnePagePdf(), PdfSignRequest {.Reason = QStringLiteral("Approved")}, entry.Certificate(),
            [&entry](const QByteArray &content) { return entry.SignDetached(content); },
            [](const QByteArray &query) { return pki->TimestampReply(query); });
    }

    // What pdfsig, openssl cms -verify and our validator make of the first signature.
    static void ExpectAcceptedEverywhere(const QByteArray &pdf, const QString &signer)
    {
        // Three independent readers judge the same file, so a mistake shared by our signer and
        // validator would still show up in the other two.
        QTemporaryDir dir;
        const ProgramResult pdfsig
            = RunProgram(QStringLiteral("pdfsig"), {WriteTestFile(dir, QStringLiteral("signed.pdf"), pdf)});
        EXPECT_TRUE(pdfsig.Output.contains(QStringLiteral("Signature Validation: Signature is Valid.")))
            << pdfsig.Output.toStdString();

        const SignatureOnFile signature = SignaturesOf(pdf).at(0);
        // The signature is detached, so the signed bytes are cut from the PDF and passed through
        // -content. -purpose any turns off the check of the certificate's intended use, which
        // leaves the signature and its chain to be tested.
        const ProgramResult cms = RunProgram(QStringLiteral("openssl"),
            {QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"), QStringLiteral("-inform"),
                QStringLiteral("DER"), QStringLiteral("-in"),
                WriteTestFile(dir, QStringLiteral("cms.der"), signature.Cms), QStringLiteral("-content"),
                WriteTestFile(dir, QStringLiteral("content.bin"), SignedBytes(pdf, signature)),
                QStringLiteral("-CAfile"), pki->Path(QStringLiteral("root.pem")), QStringLiteral("-purpose"),
                QStringLiteral("any"), QStringLiteral("-out"), dir.filePath(QStringLiteral("out.bin"))});
        EXPECT_EQ(cms.ExitCode, 0) << cms.Output.toStdString();
        EXPECT_TRUE(cms.Output.contains(QStringLiteral("Verification successful"))) << cms.Output.toStdString();

        // The same root that openssl was given is handed to our validator, so both judge the chain
        // against the same anchor.
        const std::vector<X509Certificate> roots {X509Certificate::FromEncoded(pki->Read(QStringLiteral("root.pem")))};
        const PdfSignatureInfo info = PdfSignatureValidator::Validate(pdf, std::nullopt, roots).at(0);
        EXPECT_EQ(info.Status, PdfSignatureStatus::Valid) << info.Detail.toStdString();
        EXPECT_EQ(info.Signer, signer);
        EXPECT_TRUE(info.TimestampValid);
    }

    // Plain pointers, because the objects must be made in SetUpTestSuite and destroyed in
    // TearDownTestSuite, not at program start and exit.
    static inline TestPki *pki = nullptr;
    static inline QTemporaryDir *folder = nullptr;
    static inline QString database;
    // An empty text means the token is ready; otherwise it holds the reason for skipping the token
    // test.
    static inline QString *tokenProblem = nullptr;
};

TEST_F(NssCertificateStoreTest, ListsTheCertificatesWithAKeyAndSignsAfterThePasswordWithoutHandingTheKeyOver)
{
    const std::shared_ptr<NssCertificateStore> store = NssCertificateStore::Open(folder->path());
    const std::vector<NssCertificateStore::Entry> entries = store->Certificates();
    // The authority's certificates came in with the key but have none of their own: they are not offered.
    EXPECT_EQ(Find(entries, QStringLiteral("Vellix Test Issuing CA")), nullptr);
    const NssCertificateStore::Entry *entry = Find(entries, QStringLiteral("nss-signer"));
    // Fatal, because the lines below go through the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->TokenName(), QStringLiteral("NSS Certificate DB"));
    // What the signer is given names the signer only: the key stays in the database.
    EXPECT_FALSE(entry->Certificate().HasPrivateKey());

    // From here the order is the test: signing fails while locked, a wrong password returns false
    // and leaves the entry locked, and the right one opens it for the signature at the end.
    ASSERT_TRUE(entry->NeedsPassword());
    EXPECT_THROW((void)SignThrough(*entry), CryptographicException);
    EXPECT_FALSE(entry->Unlock(QStringLiteral("not the password")));
    EXPECT_TRUE(entry->NeedsPassword());
    ASSERT_TRUE(entry->Unlock(QString::fromLatin1(databasePassword)));
    EXPECT_FALSE(entry->NeedsPassword());

    ExpectAcceptedEverywhere(SignThrough(*entry), QStringLiteral("nss-signer"));
}

TEST_F(NssCertificateStoreTest, SignsThroughAPkcs11TokenLoadedIntoTheDatabase)
{
    // Skipping leaves the test at once, so a machine without SoftHSM reports the reason instead of
    // a failure.
    if (!tokenProblem->isEmpty()) {
        GTEST_SKIP() << tokenProblem->toStdString();
    }
    const std::shared_ptr<NssCertificateStore> store = NssCertificateStore::Open(folder->path());
    const std::vector<NssCertificateStore::Entry> entries = store->Certificates();
    const NssCertificateStore::Entry *entry = Find(entries, QStringLiteral("token-signer"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->TokenName(), QLatin1String(tokenLabel));
    EXPECT_FALSE(entry->Certificate().HasPrivateKey());
    ASSERT_TRUE(entry->NeedsPassword());
    // The token has its own secret: its PIN unlocks this entry, not the database password.
    ASSERT_TRUE(entry->Unlock(QLatin1String(tokenPin)));

    ExpectAcceptedEverywhere(SignThrough(*entry), QStringLiteral("token-signer"));
}

TEST_F(NssCertificateStoreTest, OneDatabaseIsSharedWhileOpenAndOthersWaitTillItCloses)
{
    QTemporaryDir empty;
    // A folder without a database is refused, not filled with a new one. No store is held at this
    // point, so the refusal is about the folder itself.
    EXPECT_THROW((void)NssCertificateStore::Open(empty.path()), CryptographicException);
    QTemporaryDir other;
    // The second database is valid and has no password, so a later refusal can only come from the
    // first one being open.
    ASSERT_EQ(RunProgram(QStringLiteral("certutil"),
                  {QStringLiteral("-N"), QStringLiteral("-d"), QStringLiteral("sql:") + other.path(),
                      QStringLiteral("--empty-password")})
                  .ExitCode,
        0);
    {
        const std::shared_ptr<NssCertificateStore> store = NssCertificateStore::Open(folder->path());
        // Opening the same folder again gives the very same object, not a second store on the same
        // data.
        EXPECT_EQ(NssCertificateStore::Open(folder->path()), store);
        // The store in this scope is what blocks the other folder; the scope's end drops the last
        // reference and closes it.
        EXPECT_THROW((void)NssCertificateStore::Open(other.path()), CryptographicException);
    }
    // Closed: the other database opens now, and it has no certificate with a key.
    EXPECT_TRUE(NssCertificateStore::Open(other.path())->Certificates().empty());
}

} // namespace
} // namespace quorin::pdfengine::signing
