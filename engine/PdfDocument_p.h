#pragma once

// The native state of a PdfDocument, shared by its topic files (PdfDocument_*.cpp) and nothing else.

#include "engine/PdfDocument.h"
#include "engine/PdfException.h"
#include "engine/marks/StoredMarkColors.h"
#include "engine/native/PdfiumHandles.h"
#include "engine/native/PdfiumTypes.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorin::pdfengine::writing {
class PdfFile;
}

namespace quorin::pdfengine {

// PDFium marks a hyphen it found at the end of a line with U+FFFE (older builds with U+0002). Every text
// the engine hands out shows it as the hyphen-minus it stands for, so that copied, exported and searched
// text reads "decompres-sion" and never carries a non-character.
[[nodiscard]] constexpr bool IsMarkedHyphen(char16_t unit)
{
    return unit == 0xFFFE || unit == 0x0002;
}

// A file descriptor that closes itself.
class OpenedFile
{
public:
    OpenedFile() = default;
    explicit OpenedFile(int descriptor) noexcept
        : m_descriptor(descriptor)
    {
    }
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;
    ~OpenedFile() { Close(); }

    [[nodiscard]] int Descriptor() const noexcept { return m_descriptor; }
    void Close() noexcept;

private:
    int m_descriptor = -1;
};

struct PdfDocument::Impl {
    // Released in this order by Dispose: the form environment, the document, the read record, the file.
    native::DocumentHandle Document;
    std::unique_ptr<OpenedFile> File;             // a file-backed document; PDFium reads it lazily
    std::unique_ptr<native::FPDF_FILEACCESS> Access; // m_Param points at File
    QByteArray Bytes;                             // a document opened from memory reads from here
    QString Path;                                 // empty for a created or in-memory document
    std::optional<QString> Password;

    // The form-fill environment, started on first use (FormHandle).
    native::FPDF_FORMHANDLE Form = nullptr;
    std::unique_ptr<std::uint64_t[]> FormInfo; // PDFium keeps a pointer to it while Form lives
    bool FormChecked = false;
    // The document has a form whose field tree is not a tree within bounds: it is left unloaded (PDFium
    // would load it for minutes or for ever), so the pages render without their fields and reading the
    // fields fails.
    bool FormUnreadable = false;
    // Pictures were repainted (a redaction, downsampling, a replaced picture): PDFium gave them new
    // dictionaries, so a save puts back what those dropped.
    bool PicturesRepainted = false;
    // A field value was filled in: a save drops the form's XFA, whose datasets still hold the old values.
    bool FieldsFilled = false;
    // The widgets text was typed into (page, annotation index): a save gives them appearances with
    // embedded fonts, as PDFium's lose the characters its own face lacks.
    std::vector<std::pair<int, int>> TypedWidgets;
    // The texts redaction marks were made for, once applied: a save replaces them where they occur
    // outside the pages too.
    QSet<QString> RedactedTexts;
    // Our own reader over the file, for what PDFium does not tell (OwnFile). Annotations are read from it
    // only while no edit has changed the document in memory.
    std::shared_ptr<const writing::PdfFile> OwnReader;
    bool OwnReaderTried = false;
    bool EditedInMemory = false;

    Impl() = default;
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;
    ~Impl() { Dispose(); }

    // The following run with Pdfium::Sync() held by the caller.

    // The native document; ObjectDisposedException once disposed.
    [[nodiscard]] native::FPDF_DOCUMENT Handle() const;
    // PageNotFound for an index outside the document, PDFium's load error otherwise.
    [[nodiscard]] native::PageHandle LoadPage(int pageIndex) const;
    // The form-fill environment, started on first use; null when the document has no form or an
    // unreadable one (FormUnreadable).
    [[nodiscard]] native::FPDF_FORMHANDLE FormHandle();
    void ReleaseForm() noexcept;
    // Draws the form widgets of a loaded page over a rendered bitmap; nothing without a form.
    void DrawForm(native::FPDF_PAGE page, native::FPDF_BITMAP bitmap, int width, int height, int turns);

    // The file's bytes as stored, for our own reader; empty when they cannot be read.
    [[nodiscard]] QByteArray ReadAll() const;
    // Our own reader over the file the document was read from; null for a document made in memory or one our
    // reader cannot follow. Opened on first use; shared, so it cannot be used by two threads at once.
    [[nodiscard]] const writing::PdfFile *OwnFile();
    // The page's annotations as stored in the file; empty when the document changed in memory or our
    // reader cannot follow the file.
    [[nodiscard]] std::vector<marks::StoredAnnotation> StoredAnnotations(int pageIndex);

    // Takes the lock itself.
    void Dispose() noexcept;
};

// PDFium's last-error code as the engine's exception.
[[nodiscard]] PdfException PdfiumLoadError(unsigned long error);

// A page that PDFium could not load. Its last-error code is not used: it is only set by a failed open
// and so would describe some earlier document ("password protected", "not a valid PDF").
[[nodiscard]] PdfException PageLoadError();

} // namespace quorin::pdfengine
