// Document information, outline and page geometry.

#include "engine/PdfDocument.h"

#include "engine/PdfDocument_p.h"
#include "engine/edits/PageEditing_p.h"
#include "engine/native/Pdfium.h"
#include "engine/native/PdfiumFunctions.h"
#include "engine/native/PdfiumStrings.h"

#include <algorithm>
#include <unordered_set>

namespace quorin::pdfengine {

using native::Pdfium;

namespace {

// Reads what a PDF says about itself (version, permissions, descriptive entries, signatures,
// outline and page box) and hands it back as plain values. The public methods that need PDFium
// take Pdfium::Sync() and then call the helpers of the unnamed namespace, which do not lock and so
// must run under a caller's lock. GetInfo gathers its facts under one hold of that lock, while
// GetOutline builds a fresh OutlineReader for each call. FormatDate works on text alone and needs
// no lock.
constexpr int permissionPrint = 4;
constexpr int permissionModify = 8;
constexpr int permissionCopy = 16;

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// True for empty text as well, so callers check the length first.
bool AllAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// Two digits of a date's time part, "00" when they are missing or not digits.
QString TimePart(QStringView date, qsizetype at)
{
    // The length test guards against a short slice, which could still pass the digit test. In
    // "202401310930" the seconds at 12 would need 14 characters, so they become "00".
    if (date.size() >= at + 2 && AllAsciiDigits(date.mid(at, 2))) {
        return date.mid(at, 2).toString();
    }
    return QStringLiteral("00");
}

// An Info entry, trimmed; empty when absent.
QString Meta(native::FPDF_DOCUMENT document, const char *tag)
{
    const auto &pdfium = Pdfium::Functions();
    return native::ReadWideString([&](void *buffer, unsigned long length) {
               return pdfium.FPDF_GetMetaText(document, tag, buffer, length);
           })
        .trimmed();
}

bool IsControl(QChar c)
{
    return c.unicode() <= 0x1F || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

QString BookmarkTitle(native::FPDF_BOOKMARK bookmark)
{
    const auto &pdfium = Pdfium::Functions();
    QString title = native::ReadWideString(
        [&](void *buffer, unsigned long length) { return pdfium.FPDFBookmark_GetTitle(bookmark, buffer, length); });
    // Controls become spaces instead of vanishing, so words parted by a line break stay apart.
    // Trimming comes afterwards and also removes the blanks this makes at either end.
    std::replace_if(title.begin(), title.end(), IsControl, QLatin1Char(' '));
    return title.trimmed();
}

// Zero-based target page. The bookmark's own destination wins, and a go-to action is asked only
// when there is none. Other actions, and indexes outside the document, give -1.
int BookmarkPage(native::FPDF_DOCUMENT document, native::FPDF_BOOKMARK bookmark, int pageCount)
{
    const auto &pdfium = Pdfium::Functions();
    native::FPDF_DEST destination = pdfium.FPDFBookmark_GetDest(document, bookmark);
    if (destination == nullptr) {
        const native::FPDF_ACTION action = pdfium.FPDFBookmark_GetAction(bookmark);
        if (action != nullptr && pdfium.FPDFAction_GetType(action) == Pdfium::ActionGoTo) {
            destination = pdfium.FPDFAction_GetDest(document, action);
        }
    }
    const int index = destination != nullptr ? pdfium.FPDFDest_GetDestPageIndex(document, destination) : -1;
    return index >= 0 && index < pageCount ? index : -1;
}

// Walks the outline depth first, so items are counted in document order. The item count is shared by
// the whole tree; a bookmark seen before means a loop and ends its level.
class OutlineReader
{
public:
    explicit OutlineReader(native::FPDF_DOCUMENT document)
        : m_document(document)
        , m_pageCount(Pdfium::Functions().FPDF_GetPageCount(document))
    {
    }

    // Reads one level of siblings and, by recursion, everything below them. The depth limit also
    // bounds the use of the stack.
    [[nodiscard]] std::vector<PdfOutlineItem> Children(native::FPDF_BOOKMARK parent, int depth)
    {
        std::vector<PdfOutlineItem> items;
        if (depth >= PdfDocument::MaxOutlineDepth) {
            return items;
        }
        const auto &pdfium = Pdfium::Functions();
        for (native::FPDF_BOOKMARK bookmark = pdfium.FPDFBookmark_GetFirstChild(m_document, parent);
             bookmark != nullptr && m_count < PdfDocument::MaxOutlineItems;
             bookmark = pdfium.FPDFBookmark_GetNextSibling(m_document, bookmark)) {
            if (!m_seen.insert(bookmark).second) {
                break;
            }
            // Counted before the descent, so a parent takes its place ahead of its children. Once
            // the limit is reached deep in the tree, the loops of the enclosing levels end too,
            // and the items gathered so far are kept.
            ++m_count;
            std::vector<PdfOutlineItem> children = Children(bookmark, depth + 1);
            items.push_back(PdfOutlineItem{BookmarkTitle(bookmark), BookmarkPage(m_document, bookmark, m_pageCount),
                                           std::move(children)});
        }
        return items;
    }

private:
    native::FPDF_DOCUMENT m_document;
    int m_pageCount;
    std::unordered_set<native::FPDF_BOOKMARK> m_seen;
    int m_count = 0;
};

// Signatures that hold contents; empty signature fields are not counted.
int SignedCount(native::FPDF_DOCUMENT document)
{
    const auto &pdfium = Pdfium::Functions();
    // A negative count signals failure and is taken as no signatures.
    const int count = std::max(pdfium.FPDF_GetSignatureCount(document), 0);
    int signedCount = 0;
    for (int index = 0; index < count; ++index) {
        const native::FPDF_SIGNATURE signature = pdfium.FPDF_GetSignatureObject(document, index);
        // Without a buffer the call only reports the size of the contents.
        if (signature != nullptr && pdfium.FPDFSignatureObj_GetContents(signature, nullptr, 0) > 0) {
            ++signedCount;
        }
    }
    return signedCount;
}

QString VersionText(native::FPDF_DOCUMENT document)
{
    int version = 0;
    if (Pdfium::Functions().FPDF_GetFileVersion(document, &version) == 0) {
        return {};
    }
    // PDFium gives the version as one number: 17 becomes "1.7" and 20 becomes "2.0".
    return QStringLiteral("%1.%2").arg(version / 10).arg(version % 10);
}

} // namespace

// Turns "D:20240131093000+02'00'" into "2024-01-31 09:30:00 +02:00". Text that does not begin with
// eight digits after the optional "D:" comes back unchanged, so a free-form date is still shown.
QString PdfDocument::FormatDate(const QString &value)
{
    const QStringView date = value.size() >= 2 && value.startsWith(QStringLiteral("D:")) ? QStringView(value).mid(2)
                                                                                           : QStringView(value);
    if (date.size() < 8 || !AllAsciiDigits(date.left(8))) {
        return value;
    }
    QString text = QStringLiteral("%1-%2-%3").arg(date.mid(0, 4), date.mid(4, 2), date.mid(6, 2));
    // The time needs at least hours and minutes; with fewer than 12 characters only the date is
    // given.
    if (date.size() >= 12) {
        text += QStringLiteral(" %1:%2:%3").arg(TimePart(date, 8), TimePart(date, 10), TimePart(date, 12));
    }
    QString zone;
    if (date.size() > 14) {
        // Apostrophes become colons, then colons at the ends go: "+02'00'" becomes "+02:00:" and
        // then "+02:00".
        zone = date.mid(14).toString().replace(QLatin1Char('\''), QLatin1Char(':'));
        while (zone.startsWith(QLatin1Char(':'))) {
            zone.remove(0, 1);
        }
        while (zone.endsWith(QLatin1Char(':'))) {
            zone.chop(1);
        }
    }
    if (zone == QStringLiteral("Z")) {
        return text + QStringLiteral(" UTC");
    }
    // A sign and two digits are the least that counts as an offset; "+02" is filled up to
    // "+02:00".
    if (zone.size() >= 3 && (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-')))) {
        if (zone.size() == 3) {
            zone += QStringLiteral(":00");
        }
        return text + QLatin1Char(' ') + zone;
    }
    return text; // an unrecognised zone is dropped
}

PdfDocumentInfo PdfDocument::GetInfo() const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const auto &pdfium = Pdfium::Functions();
    const native::FPDF_DOCUMENT document = m_impl->Handle();
    // A set bit grants the right. For an unprotected document PDFium sets all bits, so the three
    // flags below come out true.
    const auto permissions = static_cast<std::uint32_t>(pdfium.FPDF_GetDocPermissions(document));
    PdfDocumentInfo info;
    info.Version = VersionText(document);
    // PDFium answers -1 when the document has no security handler.
    info.IsEncrypted = pdfium.FPDF_GetSecurityHandlerRevision(document) >= 0;
    info.CanPrint = (permissions & permissionPrint) != 0;
    info.CanModify = (permissions & permissionModify) != 0;
    info.CanCopy = (permissions & permissionCopy) != 0;
    info.Title = Meta(document, "Title");
    info.Author = Meta(document, "Author");
    info.Subject = Meta(document, "Subject");
    info.Keywords = Meta(document, "Keywords");
    info.Creator = Meta(document, "Creator");
    info.Producer = Meta(document, "Producer");
    info.CreationDate = FormatDate(Meta(document, "CreationDate"));
    info.ModificationDate = FormatDate(Meta(document, "ModDate"));
    info.SignatureCount = SignedCount(document);
    info.HasForm = pdfium.FPDF_GetFormType(document) != 0;
    return info;
}

int PdfDocument::SignatureCount() const
{
    const std::scoped_lock lock(Pdfium::Sync());
    return SignedCount(m_impl->Handle());
}

bool PdfDocument::HasForm() const
{
    const std::scoped_lock lock(Pdfium::Sync());
    return Pdfium::Functions().FPDF_GetFormType(m_impl->Handle()) != 0;
}

std::vector<PdfOutlineItem> PdfDocument::GetOutline() const
{
    const std::scoped_lock lock(Pdfium::Sync());
    OutlineReader reader(m_impl->Handle());
    // A null parent asks for the top level of the outline.
    return reader.Children(nullptr, 0);
}

PdfPageGeometry PdfDocument::GetPageGeometry(int pageIndex) const
{
    const std::scoped_lock lock(Pdfium::Sync());
    const native::PageHandle page = m_impl->LoadPage(pageIndex);
    const PdfRect box = edits::VisibleBox(page.get());
    return PdfPageGeometry {edits::QuarterTurns(page.get()), box.Left, box.Bottom, box.Width(), box.Height()};
}

} // namespace quorin::pdfengine
