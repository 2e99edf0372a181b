// Inspection of a whole document, and extraction of its embedded files and pictures.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/content/ContentEditing_p.h"
#include "engine/creation/PdfImageExport.h"
#include "engine/imaging/PdfBitmapPixels.h"
#include "engine/inspection/PdfInspection.h"
#include "engine/inspection/PdfInspectionRules.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumStrings.h"
#include "platform/core/Errors.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <utility>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

// Builds a report on a whole document and writes its embedded files and pictures to a folder.
// Inspect starts from GetInfo, adds document-wide counts, walks the pages for text, fonts,
// pictures and annotations, then reads form fields, and runs the accessibility checks last because
// they judge the filled result. ExtractAttachments and ExtractImages alternate between reading a
// little under Pdfium::Sync() and writing files without it, so slow disk work does not block other
// PDFium users. The helpers that call PDFium do not lock; their callers must hold the lock.
constexpr int maxAttachments = 10000;
// Name lengths are in bytes of UTF-16 text and include the two-byte terminating zero, so a length
// of 2 is an empty name and falls below the minimum.
constexpr unsigned long minNameBytes = 3;
constexpr unsigned long maxNameBytes = 4095;

// Data is unset when the contents were not asked for, are empty, exceed the read limit or could
// not be read in full. Size is filled in regardless, and stays 0 only if PDFium reports no size or
// a size of zero.
struct Attachment {
    QString Name;
    std::optional<QByteArray> Data;
    qint64 Size = 0;
};

// Asks for the length first, then reads into a string of that size. "a.txt" takes 12 bytes, which
// makes 6 characters, and dropping the zero leaves 5. A length outside the limits gives an empty
// name, for which ExtractAttachments puts in a default.
QString AttachmentName(native::FPDF_ATTACHMENT attachment)
{
    const auto &pdfium = Pdfium::Functions();
    const unsigned long length = pdfium.FPDFAttachment_GetName(attachment, nullptr, 0);
    if (length < minNameBytes || length > maxNameBytes) {
        return {};
    }
    QString name(static_cast<qsizetype>(length / 2), QChar(0));
    pdfium.FPDFAttachment_GetName(attachment, reinterpret_cast<native::FPDF_WCHAR *>(name.data()), length);
    name.chop(1); // the terminating zero
    return name;
}

// Only the upper end is capped. A negative count from PDFium passes through, and the callers'
// loops then run zero times.
int AttachmentCount(native::FPDF_DOCUMENT document)
{
    return std::min(Pdfium::Functions().FPDFDoc_GetAttachmentCount(document), maxAttachments);
}

// One embedded file, with its contents when withData is set (only contents up to MaxReadBytes); none
// when PDFium does not give the attachment.
std::optional<Attachment> ReadAttachment(native::FPDF_DOCUMENT document, int index, bool withData)
{
    const auto &pdfium = Pdfium::Functions();
    // Attachment handles belong to the document; they are never closed.
    const native::FPDF_ATTACHMENT attachment = pdfium.FPDFDoc_GetAttachment(document, index);
    if (attachment == nullptr) {
        return std::nullopt;
    }
    Attachment entry{AttachmentName(attachment), std::nullopt, 0};
    unsigned long length = 0;
    // The call without a buffer only fetches the size. If it fails, the entry is still returned
    // with its name, so the attachment stays in the list.
    if (pdfium.FPDFAttachment_GetFile(attachment, nullptr, 0, &length) == 0) {
        return entry;
    }
    entry.Size = static_cast<qint64>(length);
    // The limit is tested before the buffer is allocated, because the size comes from the document
    // and may be huge.
    if (withData && entry.Size > 0 && entry.Size <= inspection::MaxReadBytes) {
        QByteArray data(static_cast<qsizetype>(length), Qt::Uninitialized);
        unsigned long written = 0;
        // A short read counts as a failure, since the rest of the uninitialized buffer would hold
        // arbitrary bytes.
        if (pdfium.FPDFAttachment_GetFile(attachment, data.data(), length, &written) != 0 && written == length) {
            entry.Data = std::move(data);
        }
    }
    return entry;
}


// The fonts of the scanned pages: one entry per name ignoring case, counting the pages a name occurs on.
class FontTally
{
public:
    // Must run before the fonts of each page are added, otherwise a font seen on an earlier page
    // would not be counted for this one. ScanPage does this.
    void StartPage() { m_onPage.clear(); }

    void Add(native::FPDF_FONT font)
    {
        const QString name = content::FontName(font);
        // A page usually has many text objects in the same font; only the first one of a name
        // counts.
        if (name.isEmpty() || m_onPage.contains(name)) {
            return;
        }
        m_onPage.insert(name);
        const QString key = name.toCaseFolded();
        auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) {
            // The position is taken before push_back, so it is the index of the entry added next.
            // The new entry starts at 0 pages, and the increment below serves new and known fonts
            // alike.
            found = m_index.insert(key, m_fonts.size());
            // Whether the font is embedded is decided by the first font met under this name; later
            // ones only raise the page count.
            m_fonts.push_back(PdfFontInfo{name, Pdfium::Functions().FPDFFont_GetIsEmbedded(font) == 1, 0});
        }
        ++m_fonts[*found].Pages;
    }

    [[nodiscard]] std::vector<PdfFontInfo> Sorted() const
    {
        // Sorts a copy, because m_index holds positions in m_fonts that a sort in place would make
        // wrong.
        std::vector<PdfFontInfo> fonts = m_fonts;
        std::stable_sort(fonts.begin(), fonts.end(), [](const PdfFontInfo &a, const PdfFontInfo &b) {
            return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
        });
        return fonts;
    }

private:
    std::vector<PdfFontInfo> m_fonts;
    // Case-folded name to position in m_fonts. Positions stay valid when the vector grows, unlike
    // pointers to its elements.
    QHash<QString, std::size_t> m_index;
    QSet<QString> m_onPage;
};

// Counts a loaded page's pictures, fonts, links and other annotations into result.
void ScanPage(native::FPDF_PAGE page, PdfInspection &result, FontTally &fonts)
{
    const auto &pdfium = Pdfium::Functions();
    fonts.StartPage();
    const int objects = pdfium.FPDFPage_CountObjects(page);
    for (int index = 0; index < objects; ++index) {
        const native::FPDF_PAGEOBJECT object = pdfium.FPDFPage_GetObject(page, index);
        // A missing object gets type 0, which matches neither kind below and is passed over.
        const int type = object != nullptr ? pdfium.FPDFPageObj_GetType(object) : 0;
        if (type == Pdfium::ObjectText) {
            if (const native::FPDF_FONT font = pdfium.FPDFTextObj_GetFont(object)) {
                fonts.Add(font);
            }
        } else if (type == Pdfium::ObjectImage) {
            // Counts each drawing, so a picture placed twice counts as two here, while
            // ExtractImages writes it once.
            ++result.Images;
        }
    }
    const int annotations = pdfium.FPDFPage_GetAnnotCount(page);
    for (int index = 0; index < annotations; ++index) {
        const native::AnnotationHandle annotation(pdfium.FPDFPage_GetAnnot(page, index));
        if (!annotation) {
            continue;
        }
        const int subtype = pdfium.FPDFAnnot_GetSubtype(annotation.get());
        if (subtype == Pdfium::AnnotLink) {
            ++result.Links;
        } else if (subtype != Pdfium::AnnotWidget) {
            ++result.Annotations;
        }
    }
}

// The name, tooltip and kind of every widget of a loaded page.
void ReadFieldFacts(native::FPDF_FORMHANDLE form, native::FPDF_PAGE page, std::vector<inspection::FieldFacts> &fields)
{
    const auto &pdfium = Pdfium::Functions();
    const int annotations = pdfium.FPDFPage_GetAnnotCount(page);
    for (int index = 0; index < annotations; ++index) {
        const native::AnnotationHandle annotation(pdfium.FPDFPage_GetAnnot(page, index));
        if (!annotation || pdfium.FPDFAnnot_GetSubtype(annotation.get()) != Pdfium::AnnotWidget) {
            continue;
        }
        native::FPDF_ANNOTATION widget = annotation.get();
        // Fits the two name getters, which take the same arguments, to the buffer and length
        // callback that ReadWideString expects.
        const auto read = [&](auto getter) {
            return native::ReadWideString([&](void *buffer, unsigned long length) {
                return getter(form, widget, static_cast<native::FPDF_WCHAR *>(buffer), length);
            });
        };
        fields.push_back(inspection::FieldFacts{
            read(pdfium.FPDFAnnot_GetFormFieldName), read(pdfium.FPDFAnnot_GetFormFieldAlternateName),
            pdfium.FPDFAnnot_GetFormFieldType(form, widget) == Pdfium::FieldPushButton});
    }
}

// A folder that already exists is a success for mkpath, so this throws only when the folder cannot
// be made.
void CreateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        throw core::IOException(QStringLiteral("Could not create the folder %1.").arg(folder));
    }
}

void WriteBytes(const QString &path, const QByteArray &data)
{
    creation::PdfImageExport::WriteAtomic(path,
                                          [&data](QIODevice &out) { creation::PdfImageExport::WriteAll(out, data); });
}

// Pictures decoded under one hold of the PDFium lock, before they are encoded and written: beyond this
// many pixel bytes the batch ends, so a page of huge pictures holds one of them in memory at a time.
constexpr qsizetype maxBatchPixelBytes = qsizetype(64) * 1024 * 1024;

// What makes two picture objects of a page the same picture: an image drawn many times is one PDF object
// that PDFium hands out once per drawing, with the same stored bytes and form.
QByteArray PictureIdentity(native::FPDF_PAGEOBJECT object, native::FPDF_PAGE page)
{
    const auto &pdfium = Pdfium::Functions();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const unsigned long length = pdfium.FPDFImageObj_GetImageDataRaw(object, nullptr, 0);
    if (length > 0 && length <= static_cast<unsigned long>(inspection::MaxReadBytes)) {
        QByteArray raw(static_cast<qsizetype>(length), Qt::Uninitialized);
        if (pdfium.FPDFImageObj_GetImageDataRaw(object, raw.data(), length) == length) {
            hash.addData(raw);
        }
    }
    // The form is hashed along with the bytes because equal bytes with another size or colour
    // space show another picture.
    native::FPDF_IMAGEOBJ_METADATA form {};
    if (pdfium.FPDFImageObj_GetImageMetadata(object, page, &form) != 0) {
        for (const qint64 value :
            {qint64(form.width), qint64(form.height), qint64(form.bits_per_pixel), qint64(form.colorspace)}) {
            // The space keeps neighbouring numbers apart: 12 and 3 give "12 3 ", while 1 and 23
            // give "1 23 ". Without it both would hash as "123".
            hash.addData(QByteArray::number(value) + ' ');
        }
    }
    return hash.result();
}

// The indexes of a loaded page's picture objects, each picture once, in object order.
std::vector<int> DistinctPictures(native::FPDF_PAGE page)
{
    const auto &pdfium = Pdfium::Functions();
    std::vector<int> indexes;
    QSet<QByteArray> seen;
    const int objects = pdfium.FPDFPage_CountObjects(page);
    for (int index = 0; index < objects; ++index) {
        const native::FPDF_PAGEOBJECT object = pdfium.FPDFPage_GetObject(page, index);
        if (object == nullptr || pdfium.FPDFPageObj_GetType(object) != Pdfium::ObjectImage) {
            continue;
        }
        const QByteArray identity = PictureIdentity(object, page);
        if (!seen.contains(identity)) {
            seen.insert(identity);
            indexes.push_back(index);
        }
    }
    return indexes;
}

// The picture object's own pixels (not a rendering of the page), or a null image when PDFium gives no
// usable bitmap.
QImage PictureOf(native::FPDF_PAGEOBJECT object)
{
    const auto &pdfium = Pdfium::Functions();
    const native::BitmapHandle bitmap(pdfium.FPDFImageObj_GetBitmap(object));
    if (!bitmap) {
        return {};
    }
    const int width = pdfium.FPDFBitmap_GetWidth(bitmap.get());
    const int height = pdfium.FPDFBitmap_GetHeight(bitmap.get());
    // The width is widened before multiplying, since 50000 by 50000 is 2.5 billion and would
    // overflow an int. The test comes ahead of the conversion, so an oversized picture costs no
    // second buffer.
    if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > PdfDocument::MaxRenderPixels) {
        return {};
    }
    // The image below is built with a stride of width * 4, so the rows must be packed without
    // padding.
    const QByteArray bgra = imaging::ToBgra(bitmap.get(), width, height);
    if (bgra.isEmpty()) {
        return {};
    }
    // BGRA bytes are QImage's ARGB32 on a little-endian machine; copy() detaches from bgra.
    return QImage(reinterpret_cast<const uchar *>(bgra.constData()), width, height, width * 4, QImage::Format_ARGB32)
        .copy();
}

// Decodes the pictures indexes[next..] of a loaded page until the batch is full; advances next.
std::vector<QImage> NextPictures(native::FPDF_PAGE page, const std::vector<int> &indexes, std::size_t &next)
{
    const auto &pdfium = Pdfium::Functions();
    std::vector<QImage> batch;
    qsizetype bytes = 0;
    // The total is tested before a picture is decoded, so the last one may carry the batch past
    // the limit. With pictures of 40 MiB each, 0 and 40 are below 64 and two are taken; at 80 the
    // batch ends.
    while (next < indexes.size() && (batch.empty() || bytes < maxBatchPixelBytes)) {
        const native::FPDF_PAGEOBJECT object = pdfium.FPDFPage_GetObject(page, indexes[next++]);
        // An undecodable picture goes into the batch as a null image of 0 bytes, and next has
        // already moved on. The caller's loop therefore always makes progress.
        QImage picture = object != nullptr ? PictureOf(object) : QImage();
        bytes += picture.sizeInBytes();
        batch.push_back(std::move(picture));
    }
    return batch;
}

// Returns an empty array when encoding fails. PNG is lossless, so the quality of 100 only trades
// file size for speed.
QByteArray EncodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG", 100) ? png : QByteArray();
}

} // namespace

PdfInspection PdfDocument::Inspect(const std::optional<QString> &path, std::stop_token stop) const
{
    // Called before the lock is taken below, as GetInfo takes it itself. The same holds for
    // GetPageSize, GetPageText and GetOutline, which are called outside the locked scopes.
    const PdfDocumentInfo info = GetInfo();
    PdfInspection result;
    result.Version = info.Version;
    result.Encrypted = info.IsEncrypted;
    result.Title = info.Title;
    result.Author = info.Author;
    result.Producer = info.Producer;
    result.Signatures = info.SignatureCount;
    if (path) {
        const QFileInfo file(*path);
        result.FileSize = file.isFile() ? file.size() : 0;
    }
    {
        const std::scoped_lock lock(Pdfium::Sync());
        const auto &pdfium = Pdfium::Functions();
        const native::FPDF_DOCUMENT document = m_impl->Handle();
        result.Pages = pdfium.FPDF_GetPageCount(document);
        result.Tagged = pdfium.FPDFCatalog_IsTagged(document) != 0;
        // A negative count signals failure and is reported as none.
        result.JavaScripts = std::max(0, pdfium.FPDFDoc_GetJavaScriptActionCount(document));
        // Only names and sizes are read here; no contents are loaded.
        for (int index = 0; index < AttachmentCount(document); ++index) {
            if (const std::optional<Attachment> entry = ReadAttachment(document, index, false)) {
                result.Attachments.push_back(PdfAttachmentInfo{entry->Name, entry->Size});
            }
        }
    }
    // The cap applies to ScanPage alone. Sizes, text and form fields are read on every page, so
    // pictures, fonts, links and annotations may cover fewer pages than the other figures.
    result.ScannedPages = std::min(result.Pages, MaxInspectedPages);

    inspection::PageSizeTally sizes;
    FontTally fonts;
    for (int index = 0; index < result.Pages; ++index) {
        // Cancelling throws, so a partly filled result is never returned.
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        const PdfPageSize size = GetPageSize(index);
        sizes.Add(size.Width, size.Height);
        const inspection::TextCounts counts = inspection::CountText(GetPageText(index));
        result.Characters += counts.Characters;
        result.Words += counts.Words;
        if (counts.LettersAndDigits < inspection::MinTextLettersAndDigits) {
            // Page numbers in the result start at 1.
            result.PagesWithoutText.push_back(index + 1);
        }
        if (index < MaxInspectedPages) {
            // Locked for one page at a time, so other threads can use PDFium between pages. The
            // temporary page handle lives to the end of the ScanPage call.
            const std::scoped_lock lock(Pdfium::Sync());
            ScanPage(m_impl->LoadPage(index).get(), result, fonts);
        }
    }
    result.PageSizes = sizes.Entries();
    result.Fonts = fonts.Sorted();

    std::vector<inspection::FieldFacts> fields;
    if (info.HasForm) {
        for (int index = 0; index < result.Pages; ++index) {
            const std::scoped_lock lock(Pdfium::Sync());
            if (const native::FPDF_FORMHANDLE form = m_impl->FormHandle()) {
                ReadFieldFacts(form, m_impl->LoadPage(index).get(), fields);
            }
        }
    }
    // One field can have several widgets with the same name, such as a group of radio buttons.
    // Three buttons named "colour" and one text box named "city" are four facts but two form
    // fields.
    QSet<QString> names;
    for (const inspection::FieldFacts &field : fields) {
        names.insert(field.Name);
    }
    result.FormFields = static_cast<int>(names.size());
    result.Bookmarks = inspection::CountOutline(GetOutline());
    inspection::ReadCatalog(path, result, stop);
    // Needs the finished result, so anything the checks depend on must be filled in above this
    // line.
    result.Accessibility = inspection::Checks(result, fields);
    return result;
}

QStringList PdfDocument::ExtractAttachments(const QString &folder) const
{
    int count = 0;
    {
        const std::scoped_lock lock(Pdfium::Sync());
        count = AttachmentCount(m_impl->Handle());
    }
    // The folder is made even when the document has no attachments.
    CreateFolder(folder);
    QStringList written;
    // One attachment's contents in memory at a time: a file can carry many large ones, and their
    // compressed streams can inflate far beyond the file's own size.
    for (int index = 0; index < count; ++index) {
        std::optional<Attachment> entry;
        {
            const std::scoped_lock lock(Pdfium::Sync());
            entry = ReadAttachment(m_impl->Handle(), index, true);
        }
        if (!entry || !entry->Data) {
            continue;
        }
        // The name comes from the document, so it passes through SafeName before it becomes part
        // of a path.
        const QString name = inspection::SafeName(entry->Name.isEmpty() ? QStringLiteral("attachment") : entry->Name);
        const QString path = inspection::UniquePath(folder, name);
        WriteBytes(path, *entry->Data);
        written.append(path);
    }
    return written;
}

QStringList PdfDocument::ExtractImages(const QString &folder, const QString &stem, std::stop_token stop) const
{
    CreateFolder(folder);
    QStringList written;
    for (int index = 0; index < PageCount(); ++index) {
        // Pictures written before a cancellation stay in the folder.
        if (stop.stop_requested()) {
            throw core::OperationCanceledException();
        }
        std::vector<int> pictures;
        {
            const std::scoped_lock lock(Pdfium::Sync());
            // Only object indexes outlive this scope, not handles. The page is loaded again for
            // each batch, so the indexes hold as long as its objects keep their order.
            pictures = DistinctPictures(m_impl->LoadPage(index).get());
        }
        int kept = 0; // the pictures PDFium gave pixels for: their count numbers the files
        // The header has no increment because NextPictures advances next.
        for (std::size_t next = 0; next < pictures.size();) {
            if (stop.stop_requested()) {
                throw core::OperationCanceledException();
            }
            std::vector<QImage> batch;
            {
                const std::scoped_lock lock(Pdfium::Sync());
                batch = NextPictures(m_impl->LoadPage(index).get(), pictures, next);
            }
            // Encoding and writing run without the lock; each picture is released as soon as it is encoded.
            for (QImage &picture : batch) {
                if (picture.isNull()) {
                    continue;
                }
                ++kept;
                const QByteArray png = EncodePng(std::exchange(picture, QImage()));
                if (png.isEmpty()) {
                    continue;
                }
                // With the stem "report", the first picture kept from the third page becomes
                // "report-p3-1.png".
                const QString name = QStringLiteral("%1-p%2-%3.png").arg(stem).arg(index + 1).arg(kept);
                const QString path = inspection::UniquePath(folder, name);
                WriteBytes(path, png);
                written.append(path);
            }
        }
    }
    return written;
}

} // namespace quorin::pdfengine
