/*
 * Opens, saves, locks, reopens and disposes documents, and checks the outcome against qpdf, known
 * page counts and exact error messages. Inputs are real PDFs, variants that qpdf derives from
 * them, or small files written into the fixture's temporary directory. Expected engine errors pass
 * through ExpectPdfError, which turns the exception into a value whose code and message can be
 * compared. Page counts such as 17, 36 and 38 belong to the particular documents, so exchanging a
 * document means updating them.
 */
#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "platform/core/Errors.h"
#include "tests/engine/EngineTestFiles.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace quorin;
using namespace quorin::pdfengine;
using namespace vellix::testing;

namespace {

// Runs an engine call that must fail with a PdfException and returns it.
template<typename Call>
PdfException ExpectPdfError(Call call)
{
    // Exceptions of other types are not caught here and fail the test through GoogleTest. When
    // nothing is thrown, the failure is recorded and a placeholder error is returned, so the
    // caller's checks still run.
    try {
        call();
    } catch (const PdfException &error) {
        return error;
    }
    ADD_FAILURE() << "no PdfException was thrown";
    return PdfException(PdfError::Unknown, QString());
}

int QpdfPageCount(const QString &path, const QString &password = {})
{
    QStringList arguments{QStringLiteral("--show-npages"), path};
    if (!password.isEmpty()) {
        arguments.prepend(QStringLiteral("--password=") + password);
    }
    // qpdf ends its answer with a line break, hence trimmed(). Output that is not a number becomes
    // 0.
    return RunQpdf(arguments, true).trimmed().toInt();
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that does not open marks the test as failed but does not stop it; the caller then
    // gets an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A device that refuses every write by throwing, numbering its failures.
class ThrowingDevice : public QIODevice
{
public:
    // The device has to be open for writing, because QIODevice::write() refuses a closed device
    // itself and writeData would not be reached.
    ThrowingDevice() { open(QIODevice::WriteOnly); }
    int Failures = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override
    {
        // The count goes into the message, so a test can tell the first failure from one caused by
        // a later write.
        ++Failures;
        throw core::IOException(QStringLiteral("Disk failure %1.").arg(Failures));
    }
};

class PdfDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Real(const char *relative) { return RealPdf(m_dir, QString::fromLatin1(relative)); }
    // Only builds a name inside the temporary directory and creates nothing, so it also serves for
    // files that must be missing.
    QString Path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PdfDocumentTest, OpensRealDocumentsOfOtherProducers)
{
    for (const char *relative : {"libtasn1-doc/libtasn1.pdf", "shared-mime-info/shared-mime-info-spec.pdf",
                                 "bzip2/manual.pdf", "zlib1g-dev/crc-doc.1.0.pdf"}) {
        SCOPED_TRACE(relative);
        const QString path = Real(relative);
        const auto document = PdfDocument::Open(path);
        // qpdf counts the pages independently, so the expected number does not come from the
        // engine being tested.
        const int pages = QpdfPageCount(path);
        EXPECT_EQ(document->PageCount(), pages);
        const std::vector<PdfPageSize> sizes = document->GetPageSizes();
        ASSERT_EQ(static_cast<int>(sizes.size()), pages);
        // Asking for one page and asking for all pages must give exactly the same size.
        EXPECT_EQ(document->GetPageSize(pages - 1), sizes.back());
        EXPECT_GT(sizes.front().Width, 100);
    }
}

TEST_F(PdfDocumentTest, OpensEncryptedFilesOnlyWithAPassword)
{
    struct Case {
        const char *Name;
        QStringList Encryption; // qpdf arguments after the passwords
    };
    // The cases span RC4 and AES with 40, 128 and 256 bit keys. Each is encrypted from the same
    // source, so a failure points to the encryption and not to the content.
    const Case cases[] = {
        {"Rc4Bits40", {QStringLiteral("40")}},
        {"Rc4Bits128", {QStringLiteral("128"), QStringLiteral("--use-aes=n")}},
        {"Aes128", {QStringLiteral("128"), QStringLiteral("--use-aes=y")}},
        {"Aes256", {QStringLiteral("256")}},
    };
    // Passwords reach PDFium as UTF-8, whole.
    const QString user = QStringLiteral("us\u00E9r-pw-that-is-longer-than-thirty-two-bytes");
    const QString source = Real("shared-mime-info/shared-mime-info-spec.pdf");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = m_dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".pdf"));
        // qpdf takes --allow-weak-crypto as consent to write the RC4 variants. The "--" ends the
        // encryption options; without it the output path would be read as one of them.
        RunQpdf(QStringList{QStringLiteral("--allow-weak-crypto"), source, QStringLiteral("--encrypt"), user,
                            QStringLiteral("owner-pw")}
                + c.Encryption + QStringList{QStringLiteral("--"), path},
                true);
        // No password and a wrong password must give the same code and message, so a caller can
        // react to both by asking for a password.
        for (const std::optional<QString> &wrong :
             {std::optional<QString>(), std::optional<QString>(QStringLiteral("nope"))}) {
            const PdfException error = ExpectPdfError([&] { (void)PdfDocument::Open(path, wrong); });
            EXPECT_EQ(error.Error(), PdfError::PasswordRequired);
            EXPECT_EQ(error.Message(), QStringLiteral("The document is password protected, or the password is wrong."));
        }
        // Either password must open the file, and the document still reports itself as encrypted
        // afterwards.
        for (const QString &password : {user, QStringLiteral("owner-pw")}) {
            const auto document = PdfDocument::Open(path, password);
            EXPECT_EQ(document->PageCount(), 17);
            EXPECT_TRUE(document->GetInfo().IsEncrypted);
        }
    }
}

TEST_F(PdfDocumentTest, ReportsFilesThatCannotBeOpened)
{
    const QString text = WriteTestFile(m_dir, QStringLiteral("notes.pdf"), "Just some notes, not a PDF at all.\n");
    QByteArray real = ReadAll(Real("libtasn1-doc/libtasn1.pdf"));
    // The cut removes the end of the file, where an ordinary PDF says where its cross-reference
    // data starts.
    const QString truncated = WriteTestFile(m_dir, QStringLiteral("truncated.pdf"), real.left(real.size() / 2));
    struct Case {
        const char *Name;
        QString Path;
        PdfError Expected;
        QString Message; // empty: any non-empty sentence
    };
    const Case cases[] = {
        {"MissingFile", Path("missing.pdf"), PdfError::FileNotFound, {}},
        {"MissingFolder", Path("no-folder/missing.pdf"), PdfError::FileNotFound, {}},
        {"TextFile", text, PdfError::InvalidFormat, QStringLiteral("The file is not a valid PDF or is damaged.")},
        {"TruncatedFile", truncated, PdfError::InvalidFormat,
         QStringLiteral("The file is not a valid PDF or is damaged.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfException error = ExpectPdfError([&] { (void)PdfDocument::Open(c.Path); });
        EXPECT_EQ(error.Error(), c.Expected);
        EXPECT_FALSE(error.Message().isEmpty());
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
    // An empty path and a folder are checked by exception class, not by a PdfError code.
    EXPECT_THROW((void)PdfDocument::Open(QString()), core::ArgumentException);
    EXPECT_THROW((void)PdfDocument::Open(m_dir.path()), core::IOException);
}

TEST_F(PdfDocumentTest, OpensATruncatedLinearizedFileFromItsFirstPageSection)
{
    // A linearized file names its first page and its page count at the start, so a cut-off download still
    // shows the first page.
    const QString linearized = Path("linearized.pdf");
    RunQpdf({QStringLiteral("--linearize"), Real("libtasn1-doc/libtasn1.pdf"), linearized});
    // The cut must fall after the first page's section but before the end of the file. left()
    // returns everything when the file is shorter than 200000 bytes, and the test would then no
    // longer cover truncation.
    const QString truncated = WriteTestFile(m_dir, QStringLiteral("cut.pdf"), ReadAll(linearized).left(200000));
    const auto document = PdfDocument::Open(truncated);
    EXPECT_EQ(document->PageCount(), 36);
    const QByteArray pixels = document->RenderBgra(0, 85, 110);
    // An empty page renders as 255 in every byte, so a single byte below 128 shows that something
    // was drawn.
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](char byte) { return static_cast<uchar>(byte) < 128; }));
}

TEST_F(PdfDocumentTest, RefusesFilesAboveFourGigabytesBeforeReadingThem)
{
    const QString path = Path("huge.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused. The file holds only zeros
    // and no PDF header, so getting TooLarge and not InvalidFormat shows that the size is judged
    // before the content.
    ASSERT_TRUE(file.resize(PdfDocument::MaxFileLength + 1)); // sparse: no disk space is used
    file.close();
    const PdfException error = ExpectPdfError([&] { (void)PdfDocument::Open(path); });
    EXPECT_EQ(error.Error(), PdfError::TooLarge);
    EXPECT_EQ(error.Message(), QStringLiteral("PDF files larger than 4095 MB cannot be opened."));
}

TEST_F(PdfDocumentTest, NamesPagesOutsideTheDocumentOneBased)
{
    const auto document = PdfDocument::Open(Real("shared-mime-info/shared-mime-info-spec.pdf"));
    // Valid indexes are 0 to 16, so these are the nearest invalid ones on each side. The messages
    // count from one: -1 is reported as page 0 and 17 as page 18.
    for (const int index : {-1, 17}) {
        SCOPED_TRACE(index);
        const PdfException error = ExpectPdfError([&] { (void)document->GetPageSize(index); });
        EXPECT_EQ(error.Error(), PdfError::PageNotFound);
        EXPECT_EQ(error.Message(), QStringLiteral("Page %1 does not exist.").arg(index + 1));
    }
}

TEST_F(PdfDocumentTest, SavesInEveryModeToFilesQpdfAccepts)
{
    struct Case {
        const char *Name;
        bool RemoveSecurity;
        bool Incremental;
        bool StaysEncrypted;
    };
    // When both flags are set, removing security wins: the output is neither encrypted nor an
    // appended copy of the original.
    const Case cases[] = {
        {"Full", false, false, true},
        {"Incremental", false, true, true},
        {"WithoutSecurity", true, false, false},
        {"WithoutSecurityWinsOverIncremental", true, true, false},
    };
    // qpdf keeps the object streams of the original, so the first source has a cross-reference stream
    // (whose incremental update PDFium writes incompletely) and the second a classic table.
    const QString real = Real("libtasn1-doc/libtasn1.pdf");
    for (const bool classic : {false, true}) {
        SCOPED_TRACE(classic ? "ClassicXref" : "XrefStream");
        const QString source = classic ? Path("classic.pdf") : Path("stream.pdf");
        QStringList encrypt{real, QStringLiteral("--encrypt"), QStringLiteral("user-pw"), QStringLiteral("owner-pw"),
                            QStringLiteral("256"), QStringLiteral("--"), source};
        if (classic) {
            encrypt.prepend(QStringLiteral("--object-streams=disable"));
        }
        RunQpdf(encrypt, true);
        const QByteArray original = ReadAll(source);
        // One open document serves all four saves, so a save must not change what the next one
        // writes.
        const auto document = PdfDocument::Open(source, QStringLiteral("user-pw"));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            const QString output = m_dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".pdf"));
            // Output names repeat in the second round of the outer loop; opening with WriteOnly
            // empties the older file first.
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            document->Save(file, c.RemoveSecurity, c.Incremental);
            // Closing flushes the data, so that qpdf and the reads below see the whole file.
            file.close();

            const QString password = QStringLiteral("--password=user-pw");
            RunQpdf({password, QStringLiteral("--check"), output}); // warnings fail too
            EXPECT_EQ(QpdfPageCount(output, QStringLiteral("user-pw")), 36);
            const QString encryption = RunQpdf({password, QStringLiteral("--show-encryption"), output});
            // qpdf says "not encrypted" for a plain file, so the phrase must appear exactly when
            // encryption was removed. The password is passed in both situations.
            EXPECT_EQ(encryption.contains(QStringLiteral("not encrypted")), !c.StaysEncrypted)
                << encryption.toStdString();
            // An incremental save appends to the original, so the old bytes must remain as an
            // unchanged prefix. The comparison works both ways: a full rewrite must not start with
            // them.
            EXPECT_EQ(ReadAll(output).startsWith(original), c.Incremental && !c.RemoveSecurity);
            EXPECT_EQ(PdfDocument::Open(output, QStringLiteral("user-pw"))->PageCount(), 36);
        }
    }
}

TEST_F(PdfDocumentTest, ReportsTheFirstFailureOfTheOutputDevice)
{
    const auto document = PdfDocument::Open(Real("libtasn1-doc/libtasn1.pdf"));
    ThrowingDevice throwing;
    // The device throws an IOException from inside the save, and the caller must receive it as a
    // PdfException with WriteFailed and the device's own message.
    const PdfException thrown = ExpectPdfError([&] { document->Save(throwing); });
    EXPECT_EQ(thrown.Error(), PdfError::WriteFailed);
    EXPECT_EQ(thrown.Message(), QStringLiteral("Disk failure 1."));

    // This buffer is never opened, so writes to it are refused without an exception. The save must
    // still notice and supply a message.
    QBuffer closed;
    const PdfException refused = ExpectPdfError([&] { document->Save(closed); });
    EXPECT_EQ(refused.Error(), PdfError::WriteFailed);
    EXPECT_FALSE(refused.Message().isEmpty());

    QBuffer buffer; // the document stays usable after failed saves
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    document->Save(buffer);
    EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
}

TEST_F(PdfDocumentTest, HoldsASharedLockOnTheFileUntilDisposed)
{
    const QString path = Real("libtasn1-doc/libtasn1.pdf");
    const auto document = PdfDocument::Open(path);
    // A flock lock belongs to the open file description, so a second open() of the path conflicts
    // with the document's lock even within one process.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // LOCK_NB makes the call fail at once when the lock is taken; without it the test would wait
    // forever for the document.
    EXPECT_NE(flock(descriptor, LOCK_EX | LOCK_NB), 0);
    document->Dispose();
    document->Dispose(); // harmless
    EXPECT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0);
    ::close(descriptor);
    // After Dispose, use of the document must raise an error of its own and not reach the closed
    // file.
    EXPECT_THROW((void)document->PageCount(), core::ObjectDisposedException);
    EXPECT_THROW((void)document->RenderBgra(0, 10, 10), core::ObjectDisposedException);
}

TEST_F(PdfDocumentTest, ReopensIndependentlyAndNeverForCreatedDocuments)
{
    const auto original = PdfDocument::Open(Real("libtasn1-doc/libtasn1.pdf"));
    const auto second = original->Reopen();
    ASSERT_NE(second, nullptr);
    // Disposing the original first shows that the second document does not depend on the first
    // one's file or state.
    original->Dispose();
    EXPECT_EQ(second->PageCount(), 36);

    const auto created = PdfDocument::CreateNew();
    EXPECT_EQ(created->PageCount(), 0);
    EXPECT_TRUE(created->GetPageSizes().empty());
    // A created document has no file to open again, which is reported as null and not as an
    // exception.
    EXPECT_EQ(created->Reopen(), nullptr);
    EXPECT_TRUE(created->GetInfo().Version.isEmpty());
}

TEST_F(PdfDocumentTest, OpensDocumentsHeldInMemory)
{
    // The array is a temporary that is gone after this statement, while the rendering below still
    // needs the data, so the document has to hold on to it.
    const auto document = PdfDocument::OpenBytes(ReadAll(Real("bzip2/manual.pdf")));
    EXPECT_EQ(document->PageCount(), 38);
    EXPECT_EQ(document->RenderBgra(0, 61, 79).size(), 61 * 79 * 4);
}

TEST_F(PdfDocumentTest, TwoThreadsOpenAndRenderDifferentDocumentsAtOnce)
{
    const QString first = Real("libtasn1-doc/libtasn1.pdf");
    const QString second = Real("shared-mime-info/shared-mime-info-spec.pdf");
    const auto renderAll = [](const QString &path) {
        std::vector<QByteArray> renders;
        const auto document = PdfDocument::Open(path);
        for (int page = 0; page < 6; ++page) {
            renders.push_back(document->RenderBgra(page, 153, 198));
        }
        return renders;
    };
    // The reference renderings are made one after the other before any thread starts, so they are
    // free of interference.
    const std::vector<QByteArray> expectedFirst = renderAll(first);
    const std::vector<QByteArray> expectedSecond = renderAll(second);

    std::vector<QByteArray> gotFirst;
    std::vector<QByteArray> gotSecond;
    {
        // Each thread writes only its own vector. The jthread destructors join at the closing
        // brace, so reading both results afterwards is no data race.
        std::jthread a([&] { gotFirst = renderAll(first); });
        std::jthread b([&] { gotSecond = renderAll(second); });
    }
    EXPECT_TRUE(gotFirst == expectedFirst);
    EXPECT_TRUE(gotSecond == expectedSecond);
}
