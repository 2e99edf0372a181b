/*
 * Opens PDF files, byte arrays and new empty documents through PDFium, and keeps what each open
 * document needs until it is disposed. PDFium is shared by the whole process, so the public
 * methods hold the Pdfium::Sync lock while they call into it, and the Impl helpers count on their
 * caller to hold it. Beside PDFium's handle, a second reader (writing::PdfFile) parses the same
 * bytes for the form, page tree and annotation checks; when it cannot read them, the code falls
 * back to a null or empty answer. Teardown runs backwards: the form, then the document, then the
 * file that PDFium reads from.
 */
#include "engine/PdfDocument.h"

#include "engine/PdfDocumentTrees.h"
#include "engine/PdfDocument_p.h"
#include "engine/PdfException.h"
#include "engine/PdfInputFile.h"
#include "engine/forms/FormFields.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumStrings.h"
#include "engine/writing/PdfFile.h"
#include "platform/core/Errors.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

constexpr double letterWidth = 612;
constexpr double letterHeight = 792;

// PDFium pulls the blocks it needs while the lock is held. Positional reads keep no shared file
// pointer. Any failure is only a 0 to PDFium, which then fails the operation in progress.
bool ReadAt(const OpenedFile &file, unsigned long position, unsigned char *buffer, unsigned long size)
{
    // Refuses a block above INT_MAX bytes before any reading, so PDFium sees it as a failed read.
    if (size > static_cast<unsigned long>(INT_MAX)) {
        return false;
    }
    unsigned long done = 0;
    // pread may return less than was asked, so the loop goes on from where it stopped: if 4096 of
    // 10000 bytes arrive, the next call asks for 5904 bytes at position + 4096.
    while (done < size) {
        const ssize_t read = pread(file.Descriptor(), buffer + done, size - done, static_cast<off_t>(position + done));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended before the block was full, for instance because it was cut
        // short after opening; a partly filled block counts as a failure.
        if (read <= 0) {
            return false;
        }
        done += static_cast<unsigned long>(read);
    }
    return true;
}

// The callback that Open puts into FPDF_FILEACCESS. Its param is the raw OpenedFile pointer given
// there, so that object must live as long as the PDFium document.
int ReadBlock(void *param, unsigned long position, unsigned char *buffer, unsigned long size)
{
    return ReadAt(*static_cast<const OpenedFile *>(param), position, buffer, size) ? 1 : 0;
}

// Opens the file for reading. A missing file or folder becomes PdfError::FileNotFound with the
// platform's sentence; other failures (access denied) keep the platform's own error type.
std::unique_ptr<OpenedFile> OpenForReading(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer for ever. A regular
    // file ignores the flag.
    const int descriptor = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        // ENOTDIR arises when a middle part of the path is a file, as in manual.pdf/page; it is
        // reported as a missing file too.
        const int error = errno == ENOTDIR ? ENOENT : errno;
        try {
            core::ThrowForErrno(error, QStringLiteral("Could not open the file %1.").arg(path));
        } catch (const core::FileNotFoundException &missing) {
            throw PdfException(PdfError::FileNotFound, missing.Message());
        }
    }
    auto file = std::make_unique<OpenedFile>(descriptor);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not read the file %1.").arg(path));
    }
    // Opening a directory read-only succeeds on Linux, so it has to be caught here rather than by
    // the open call.
    if (S_ISDIR(status.st_mode)) {
        core::ThrowForErrno(EISDIR, QStringLiteral("Could not open the file %1.").arg(path));
    }
    if (!S_ISREG(status.st_mode)) {
        throw PdfInputFile::NotRegular();
    }
    // Writers that take the same advisory lock (our own) wait until the document is closed; a file
    // replaced by rename cannot harm us, since the descriptor keeps the old contents.
    (void)flock(descriptor, LOCK_SH | LOCK_NB);
    return file;
}

// Asks the descriptor and not the path, so the length belongs to the file that was opened even if
// another has since taken its name.
qint64 FileLength(const OpenedFile &file, const QString &path)
{
    struct stat status {};
    if (fstat(file.Descriptor(), &status) != 0) {
        core::ThrowForErrno(errno, QStringLiteral("Could not read the file %1.").arg(path));
    }
    return static_cast<qint64>(status.st_size);
}

} // namespace

void OpenedFile::Close() noexcept
{
    // The descriptor becomes -1 after closing, so a second call does nothing and cannot close a
    // number the system has since given to another file.
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

// Turns a PDFium error code into the engine's exception and returns it, leaving the throw to the
// caller. Codes without a case of their own become PdfError::Unknown.
PdfException PdfiumLoadError(unsigned long error)
{
    switch (error) {
    case Pdfium::ErrFile:
        return PdfException(PdfError::FileNotFound, QStringLiteral("The file could not be read."));
    case Pdfium::ErrFormat:
        return PdfException(PdfError::InvalidFormat, QStringLiteral("The file is not a valid PDF or is damaged."));
    case Pdfium::ErrPassword:
        return PdfException(PdfError::PasswordRequired,
                            QStringLiteral("The document is password protected, or the password is wrong."));
    case Pdfium::ErrSecurity:
        return PdfException(PdfError::UnsupportedSecurity,
                            QStringLiteral("The document uses an unsupported security handler."));
    case Pdfium::ErrPage:
        return PdfException(PdfError::PageNotFound, QStringLiteral("The page could not be loaded."));
    default:
        return PdfException(PdfError::Unknown, QStringLiteral("The document could not be opened."));
    }
}

PdfException PageLoadError()
{
    return PdfiumLoadError(Pdfium::ErrPage);
}

// The single gate to the raw handle: after Dispose it throws instead of passing a null document to
// PDFium.
native::FPDF_DOCUMENT PdfDocument::Impl::Handle() const
{
    if (!Document) {
        throw core::ObjectDisposedException(QStringLiteral("PdfDocument"));
    }
    return Document.get();
}

native::PageHandle PdfDocument::Impl::LoadPage(int pageIndex) const
{
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_DOCUMENT document = Handle();
    // Checked before loading so that a bad index is reported with its number; a page that exists
    // but fails to load gets the general PageLoadError.
    if (pageIndex < 0 || pageIndex >= pdfium.FPDF_GetPageCount(document)) {
        throw PdfException::PageNotFound(pageIndex);
    }
    native::PageHandle page(pdfium.FPDF_LoadPage(document, pageIndex));
    if (!page) {
        throw PageLoadError();
    }
    return page;
}

// Builds the form environment on first use and remembers the outcome, null included, so the costly
// reading of the whole file happens at most once.
native::FPDF_FORMHANDLE PdfDocument::Impl::FormHandle()
{
    const native::FPDF_DOCUMENT document = Handle(); // first, so that a disposed document never looks formless
    if (FormChecked) {
        return Form;
    }
    const auto &pdfium = Pdfium::Functions();
    FormChecked = true;
    if (pdfium.FPDF_GetFormType(document) == 0) {
        return nullptr;
    }
    // A file, or a field, that our reader cannot read as it stands (offsets that PDFium repairs) keeps
    // its form: such files are common, and a hostile one is still stopped by the worker's deadlines.
    const std::unique_ptr<writing::PdfFile> file = PdfDocumentTrees::ReadCleanly(ReadAll(), Password);
    // Only a file that our reader could parse and whose field tree is out of bounds loses its
    // form; a null file passes on to PDFium.
    if (file && PdfDocumentTrees::IsFieldTreeOutOfBounds(*file)) {
        FormUnreadable = true;
        return nullptr;
    }
    // An array of 64-bit words gives the struct 8-byte alignment, and make_unique zeroes it, so
    // every callback left unset is null. PDFium keeps the pointer, so the buffer must outlive the
    // form environment.
    FormInfo = std::make_unique<std::uint64_t[]>(Pdfium::FormFillInfoBytes / sizeof(std::uint64_t));
    auto *info = reinterpret_cast<native::FPDF_FORMFILLINFO *>(FormInfo.get());
    info->version = Pdfium::FormFillInfoVersion;
    Form = pdfium.FPDFDOC_InitFormFillEnvironment(document, info);
    if (Form == nullptr) {
        FormInfo.reset();
    }
    return Form;
}

// Returns the bytes as they were opened, from memory or read anew from the file. An empty array
// stands for failure, and is also what a document from CreateNew gives.
QByteArray PdfDocument::Impl::ReadAll() const
{
    if (!File) {
        return Bytes;
    }
    struct stat status {};
    // The size is taken again because the file may have grown since Open checked it.
    if (fstat(File->Descriptor(), &status) != 0 || status.st_size > MaxFileLength) {
        return {};
    }
    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    if (!ReadAt(*File, 0, reinterpret_cast<unsigned char *>(bytes.data()), static_cast<unsigned long>(bytes.size()))) {
        return {};
    }
    return bytes;
}

const writing::PdfFile *PdfDocument::Impl::OwnFile()
{
    if (!OwnReaderTried) {
        // Set before the attempt, so a file that our reader rejects is not read and parsed again
        // on each call.
        OwnReaderTried = true;
        const QByteArray bytes = ReadAll();
        try {
            OwnReader = bytes.isEmpty() ? nullptr : std::make_shared<const writing::PdfFile>(bytes, Password);
        } catch (const core::Exception &) {
            OwnReader = nullptr; // PDFium reads it; what only our reader would tell stays unknown
        }
    }
    return OwnReader.get();
}

std::vector<marks::StoredAnnotation> PdfDocument::Impl::StoredAnnotations(int pageIndex)
{
    // After edits in memory the stored file no longer describes the current pages, so nothing is
    // reported from it.
    const writing::PdfFile *file = EditedInMemory ? nullptr : OwnFile();
    try {
        return file ? marks::StoredAnnotations(*file, pageIndex) : std::vector<marks::StoredAnnotation>();
    } catch (const core::Exception &) {
        return {};
    }
}

void PdfDocument::Impl::ReleaseForm() noexcept
{
    // The environment is closed before its info buffer is freed, as PDFium still holds a pointer
    // to that buffer.
    if (Form != nullptr) {
        Pdfium::Functions().FPDFDOC_ExitFormFillEnvironment(Form);
        Form = nullptr;
    }
    FormInfo.reset();
}

void PdfDocument::Impl::DrawForm(native::FPDF_PAGE page, native::FPDF_BITMAP bitmap, int width, int height, int turns)
{
    const native::FPDF_FORMHANDLE form = FormHandle();
    if (form == nullptr) {
        return;
    }
    // Declared before the drawing call so that it lives until the form has been drawn, and ends
    // with this method.
    const forms::FormPage inUse(form, page);
    Pdfium::Functions().FPDF_FFLDraw(form, bitmap, page, 0, 0, width, height, turns, Pdfium::RenderAnnotations);
}

void PdfDocument::Impl::Dispose() noexcept
{
    // The form environment refers to the document, and the document reads through Access and File,
    // so each is released before what it depends on. Repeated calls find nothing left to do.
    if (Document) {
        const std::scoped_lock lock(Pdfium::Sync());
        ReleaseForm();
        Document.reset();
    }
    Access.reset();
    if (File) {
        File->Close();
        File.reset();
    }
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::Dispose() noexcept
{
    m_impl->Dispose();
}

std::unique_ptr<PdfDocument> PdfDocument::Open(const QString &path, const std::optional<QString> &password)
{
    if (path.isEmpty()) {
        throw core::ArgumentException(QStringLiteral("A path is required."), QStringLiteral("path"));
    }
    Pdfium::EnsureInitialized();
    auto impl = std::make_unique<Impl>();
    impl->File = OpenForReading(path);
    const qint64 length = FileLength(*impl->File, path);
    if (length > MaxFileLength) {
        throw PdfException(PdfError::TooLarge, QStringLiteral("PDF files larger than %1 MB cannot be opened.")
                                                   .arg(MaxFileLength / 1048576));
    }
    // The length is fixed here for the life of the document. Access holds a plain pointer to the
    // OpenedFile, which stays valid when impl is moved into the PdfDocument because both are on
    // the heap.
    impl->Access = std::make_unique<native::FPDF_FILEACCESS>(
        native::FPDF_FILEACCESS{static_cast<unsigned long>(length), &ReadBlock, impl->File.get()});
    impl->Path = path;
    impl->Password = password;

    // Taken only now, so opening and checking the file does not hold up other users of PDFium.
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::Utf8Argument secret(password);
    impl->Document.reset(pdfium.FPDF_LoadCustomDocument(impl->Access.get(), secret.Get()));
    if (!impl->Document) {
        // The last error is process-wide state: it is read inside the same locked span.
        throw PdfiumLoadError(pdfium.FPDF_GetLastError());
    }
    return std::make_unique<PdfDocument>(std::move(impl));
}

std::unique_ptr<PdfDocument> PdfDocument::OpenBytes(QByteArray data, const std::optional<QString> &password)
{
    Pdfium::EnsureInitialized();
    auto impl = std::make_unique<Impl>();
    // PDFium does not copy the buffer it is given, so Bytes must stay unchanged for as long as the
    // document is open.
    impl->Bytes = std::move(data);
    impl->Password = password;

    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::Utf8Argument secret(password);
    impl->Document.reset(pdfium.FPDF_LoadMemDocument64(impl->Bytes.constData(),
                                                       static_cast<std::size_t>(impl->Bytes.size()), secret.Get()));
    if (!impl->Document) {
        throw PdfiumLoadError(pdfium.FPDF_GetLastError());
    }
    return std::make_unique<PdfDocument>(std::move(impl));
}

std::unique_ptr<PdfDocument> PdfDocument::CreateNew()
{
    Pdfium::EnsureInitialized();
    auto impl = std::make_unique<Impl>();
    const std::scoped_lock lock(Pdfium::Sync());
    impl->Document.reset(Pdfium::Functions().FPDF_CreateNewDocument());
    if (!impl->Document) {
        throw PdfException(PdfError::Unknown, QStringLiteral("Could not create a document."));
    }
    return std::make_unique<PdfDocument>(std::move(impl));
}

// Compares the page tree in the original bytes with PDFium's own page count; bytes that our reader
// cannot read cleanly give false.
bool PdfDocument::HasSoundPageTree() const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const int pages = Pdfium::Functions().FPDF_GetPageCount(m_impl->Handle());
    const std::unique_ptr<writing::PdfFile> file = PdfDocumentTrees::ReadCleanly(m_impl->ReadAll(), m_impl->Password);
    return file && PdfDocumentTrees::IsSoundPageTree(*file, pages);
}

std::unique_ptr<PdfDocument> PdfDocument::Reopen() const
{
    // Documents from OpenBytes or CreateNew have no path and give null. Otherwise the path is
    // opened afresh, so the result shows the file as it is on disk now, without changes made in
    // memory.
    if (m_impl->Path.isEmpty()) {
        return nullptr;
    }
    return Open(m_impl->Path, m_impl->Password);
}

int PdfDocument::PageCount() const
{
    const std::scoped_lock lock(Pdfium::Sync());
    return Pdfium::Functions().FPDF_GetPageCount(m_impl->Handle());
}

PdfPageSize PdfDocument::GetPageSize(int pageIndex) const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    // Declared after the lock, so the page is closed before the lock is released.
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    return PdfPageSize{pdfium.FPDF_GetPageWidthF(page.get()), pdfium.FPDF_GetPageHeightF(page.get())};
}

std::vector<PdfPageSize> PdfDocument::GetPageSizes() const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_DOCUMENT document = m_impl->Handle();
    const int count = pdfium.FPDF_GetPageCount(document);
    std::vector<PdfPageSize> sizes;
    // A negative count would turn into a huge size_t, so it is raised to 0.
    sizes.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        native::FS_SIZEF size{};
        if (pdfium.FPDF_GetPageSizeByIndexF(document, index, &size) != 0) {
            sizes.push_back(PdfPageSize{size.width, size.height});
        } else {
            // A page without a readable size still gets an entry, so that position i in the result
            // remains page i.
            sizes.push_back(PdfPageSize{letterWidth, letterHeight});
        }
    }
    return sizes;
}

// The reference points into this document and must not be used after it is destroyed.
const std::optional<QString> &PdfDocument::OpenPassword() const
{
    return m_impl->Password;
}

} // namespace quorin::pdfengine
