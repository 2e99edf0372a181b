#pragma once

#include "engine/PdfDocumentInfo.h"
#include "engine/PdfOutlineItem.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"
#include "engine/PdfPageText.h"
#include "engine/PdfSearchResult.h"
#include "engine/content/PdfContentObject.h"
#include "engine/content/PdfTextEditMode.h"
#include "engine/edits/PdfPageEdit.h"
#include "engine/forms/PdfFormField.h"
#include "engine/links/PdfLinkInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QIODevice;

namespace quorin::pdfengine {

struct PdfPageLayout;
class PdfPageItem;
struct PdfPagePlan;
struct PdfInspection;
struct PdfMark;
class PdfSearchTexts;
namespace creation {
struct PdfPagePicture;
}

// The engine's handle on one PDF document held by PDFium.
//
// Threading: one document may be used from several threads, one call at a time; every public
// operation takes Pdfium::Sync() for the span of its PDFium calls, which also serialises all documents
// of the process. Search takes it once per page so that other requests can run between pages.
//
// Failures are PdfException (bad input, a page outside the document, a failed save), the argument
// errors of core/Errors.h for misuse, and ObjectDisposedException once the document is disposed.
// Page indexes are zero-based; messages name pages one-based.
class PdfDocument
{
public:
    static constexpr qint64 MaxFileLength = 4294967295; // the largest file Open accepts
    static constexpr qint64 MaxRenderPixels = 100000000;
    static constexpr int MaxSearchHits = 5000;
    static constexpr int MaxOutlineItems = 10000; // bookmarks read in the whole tree
    static constexpr int MaxOutlineDepth = 32;    // levels read
    static constexpr int MaxContentObjects = 5000; // objects listed per page

    // Opens a file; PDFium reads it lazily, so the file stays open (with a shared advisory lock) until
    // the document is disposed. A missing file or folder is PdfError::FileNotFound; a wrong or missing
    // password PasswordRequired, so the caller may ask again; other failures to open the file (access
    // denied) pass through as the platform's errors.
    [[nodiscard]] static std::unique_ptr<PdfDocument> Open(const QString &path,
                                                           const std::optional<QString> &password = std::nullopt);
    // Opens a document held in memory; the document keeps the bytes.
    [[nodiscard]] static std::unique_ptr<PdfDocument> OpenBytes(QByteArray data,
                                                                const std::optional<QString> &password = std::nullopt);
    // A new empty document with no file.
    [[nodiscard]] static std::unique_ptr<PdfDocument> CreateNew();
    // A second, independent document from the same path and password; null when this one was not
    // opened from a file.
    [[nodiscard]] std::unique_ptr<PdfDocument> Reopen() const;

    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;
    ~PdfDocument();

    // Releases the native document and the file; a second call does nothing. Afterwards every
    // operation that needs the document throws ObjectDisposedException.
    void Dispose() noexcept;

    [[nodiscard]] int PageCount() const;
    [[nodiscard]] PdfPageSize GetPageSize(int pageIndex) const;
    // One size per page without loading the pages; a size PDFium cannot tell is US Letter (612 x 792).
    [[nodiscard]] std::vector<PdfPageSize> GetPageSizes() const;

    // Writes the whole document to output: a full rewrite, an incremental update appended to the
    // bytes that were read, or (removeSecurity, whatever incremental says) a full rewrite without
    // encryption. The document itself is not changed. Throws PdfException(WriteFailed) with the
    // device's own message when writing failed (the first failure wins).
    void Save(QIODevice &output, bool removeSecurity = false, bool incremental = false) const;
    // The password the document was opened with. A save that keeps the security leaves bytes encrypted
    // under it, so the steps that rewrite those bytes afterwards need it too.
    [[nodiscard]] const std::optional<QString> &OpenPassword() const;

    // Renders a page into width x height BGRA pixels (rows of width x 4 bytes, top row first) on
    // opaque white, with annotations and form fields drawn. quarterTurns turns the page clockwise
    // (taken modulo 4); the page is stretched to fill the bitmap, so the caller keeps the aspect ratio.
    // At most MaxRenderPixels pixels: a larger or empty size is ArgumentOutOfRangeException.
    [[nodiscard]] QByteArray RenderBgra(int pageIndex, int width, int height, int quarterTurns = 0) const;
    // The same into pixels, which must hold width x height x 4 bytes (the document worker renders
    // straight into memory it shares with the application).
    void RenderBgraInto(int pageIndex, int width, int height, int quarterTurns, char *pixels) const;
    [[nodiscard]] QString GetPageText(int pageIndex) const;
    [[nodiscard]] PdfPageText GetPageCharacters(int pageIndex) const;
    // Finds query on the pages given (every page by default), in page order, at most MaxSearchHits
    // occurrences. An empty query finds nothing. A first page outside 0 to PageCount or a last page past
    // the end is PageNotFound; a last page before the first reads no page. Throws
    // OperationCanceledException when stop is requested (tested before each page). With texts, the pages'
    // texts are read from there when kept, and kept there when first read.
    [[nodiscard]] PdfSearchResult Search(const QString &query, bool matchCase, std::stop_token stop = {},
        PdfSearchTexts *texts = nullptr, PdfSearchPages pages = {}) const;

    [[nodiscard]] PdfDocumentInfo GetInfo() const;
    [[nodiscard]] int SignatureCount() const;
    [[nodiscard]] bool HasForm() const;
    // The bookmark tree, cut silently at MaxOutlineItems items, MaxOutlineDepth levels and at loops.
    [[nodiscard]] std::vector<PdfOutlineItem> GetOutline() const;
    [[nodiscard]] PdfPageGeometry GetPageGeometry(int pageIndex) const;

    // Page edits (engine/edits, engine/content, engine/links, engine/imaging).

    // Applies the edits in list order; the changes stay in the open document for the caller to save.
    // The first failing edit stops the list with its error and nothing is rolled back. The PDFium lock
    // is taken once per edit. An index outside the document fails with PageNotFound when its edit
    // reaches it; the field-design kinds are refused with an ArgumentException (they run on the
    // engine's own writer after saving).
    void Apply(const std::vector<PdfPageEdit> &edits);
    // The page's top-level objects, at most MaxContentObjects; objects inside form XObjects are not
    // listed.
    [[nodiscard]] std::vector<PdfContentObject> GetContentObjects(int pageIndex) const;
    // How a SetText content edit with text would change text object index of the page; PdfException
    // when that object is not (or no longer) a text object.
    [[nodiscard]] PdfTextEditMode TextEditMode(int pageIndex, int index, const QString &text) const;
    [[nodiscard]] std::vector<PdfLinkInfo> GetLinks(int pageIndex) const;
    // Brings every picture shown well above targetDpi down to it as JPEG of the given quality and
    // returns how many were replaced. Pictures that cannot be measured, decoded or re-encoded are left
    // as they are. The lock is taken per page; OperationCanceledException before a page when stop is
    // requested (pages already handled stay changed).
    int DownsampleImages(double targetDpi, int quality, std::stop_token stop = {});
    // The marks of one page in annotation order: the program's own as written, other programs' annotations
    // (links, form widgets and pop-ups aside) as foreign marks that may only be moved or deleted.
    [[nodiscard]] std::vector<PdfMark> GetMarks(int pageIndex) const;
    // The form fields of one page, or of every page when none is given: one record per widget, in page
    // order and then annotation order. A document without a form gives an empty list for any page, even
    // one outside the document; otherwise such a page is PageNotFound. Starts the form-fill environment.
    [[nodiscard]] std::vector<PdfFormField> GetFormFields(std::optional<int> pageIndex = std::nullopt) const;

    // A PDF date ("D:20230115143000+05'30'") as display text ("2023-01-15 14:30:00 +05:30"); text
    // that is not a PDF date comes back unchanged.
    [[nodiscard]] static QString FormatDate(const QString &value);

    // The reading structure of one page (words, lines, tables, paragraphs and headings). The characters
    // are collected under the lock; the analysis runs after it is released.
    [[nodiscard]] PdfPageLayout GetPageLayout(int pageIndex) const;

    // Appends a blank page of width x height points and returns its index.
    int AddPage(double width, double height);
    // Appends a page of width x height points showing one picture and returns its index
    // (engine/creation). Failures are those of PdfCreator::LoadJpeg, or PdfException(Unknown)
    // "<name>: the image could not be added." when PDFium refuses the pixels.
    int AddPicturePage(double width, double height, const creation::PdfPagePicture &picture);
    // Draws the items onto an existing page in list order, later ones over earlier ones and over the
    // page's content. Every item is made before the page changes: an item that cannot be made (a font
    // PDFium does not have, an unknown kind of item) fails the call and leaves the page as it was.
    void AddContent(int pageIndex, const std::vector<std::shared_ptr<const PdfPageItem>> &items);
    // Shorthands for AddContent with one item; font is one of PDFium's standard fonts.
    void AddText(int pageIndex, const QString &text, double x, double y, float fontSize,
                 const QString &font = QStringLiteral("Helvetica"));
    void AddRectangle(int pageIndex, double x, double y, double width, double height, std::uint8_t r,
                      std::uint8_t g, std::uint8_t b);

    static constexpr int MaxComposedPages = 100000;
    // Whether our own reader reads the file as it stands (without rebuilding its cross-reference table)
    // and finds its page tree a tree of exactly PageCount() pages, each node reached once. Only then can
    // PDFium change the pages in place safely: with a rebuilt table or a looping tree, deleting pages
    // can crash it or keep the loop in the saved file. False for a document without a file.
    [[nodiscard]] bool HasSoundPageTree() const;
    // Carries out a plan that only keeps, reorders and rotates pages of this document (every entry of
    // source 0, no page twice, no blank page) on the document itself, which keeps everything else of
    // the file. Returns false, with nothing changed, for any other plan. Throws
    // PdfException(Unknown) when PDFium refuses to move the pages; pages may have been deleted by then,
    // so the caller discards the document.
    [[nodiscard]] bool TryApplyPlanInPlace(const std::vector<PdfPagePlan> &plan);
    // A new document without a file, one page per plan entry: pages of the sources (a page may be used
    // more than once) and blank pages (each side clamped to 3..14400 points), with the viewer preferences
    // of the first source. Consecutive entries of one source are copied with one PDFium call. Argument
    // errors for an empty or too long plan, a null source or an unknown source; PageNotFound for a page
    // outside its source. The sources are not changed and must stay open during the call.
    [[nodiscard]] static std::unique_ptr<PdfDocument> Compose(const std::vector<const PdfDocument *> &sources,
                                                              const std::vector<PdfPagePlan> &plan);
    // Copies pages of source into this document at insertAt (default: the end). pageRange is PDFium's
    // own range syntax of one-based pages ("1,3-5"); none copies every page.
    void ImportPages(const PdfDocument &source, const std::optional<QString> &pageRange = std::nullopt,
                     std::optional<int> insertAt = std::nullopt);

    static constexpr int MaxInspectedPages = 2000; // pages scanned for fonts, pictures and annotations
    // Inspects the whole document. path is the file it was opened from, if any: only its size and
    // catalogue are read from it. The lock is taken per step, so other requests run in between.
    // Throws OperationCanceledException when stop is requested (tested before each page).
    [[nodiscard]] PdfInspection Inspect(const std::optional<QString> &path = std::nullopt,
                                        std::stop_token stop = {}) const;
    // Writes every embedded file with contents into folder (created when missing) under its own name,
    // made safe and unique there; returns the paths written. A write failure ends the extraction and
    // files already written stay.
    [[nodiscard]] QStringList ExtractAttachments(const QString &folder) const;
    // Writes every picture of the document as PNG into folder as stem-p<page>-<n>.png, made unique
    // there; returns the paths written. Files written before a cancellation or failure stay.
    [[nodiscard]] QStringList ExtractImages(const QString &folder, const QString &stem,
                                            std::stop_token stop = {}) const;

    // Native state; defined in PdfDocument_p.h so that every PdfDocument_*.cpp topic file shares it.
    // Only the factories above can build one, so only they can call the constructor.
    struct Impl;
    explicit PdfDocument(std::unique_ptr<Impl> impl);

private:
    // One edit of Apply's list; a mark edit adds its page to pagesWithNewMarks, whose appearances Apply
    // builds.
    void ApplyOne(const PdfPageEdit &edit, std::vector<int> &pagesWithNewMarks);

    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::pdfengine
