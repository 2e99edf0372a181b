// The reply readers of the client and of RemotePdfDocument: everything the application takes from a
// worker's pipe after the status byte.
#include "engine/worker/PdfWorkerReplies_p.h"

#include "engine/PdfDocument.h"
#include "engine/forms/PdfFormJson.h"
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/PdfWorkerProtocol.h"
#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/WireFormat.h"

#include <QIODevice>

#include <cstring>
#include <sys/mman.h>

namespace quorin::pdfengine::worker {

namespace {

using namespace PdfWorkerProtocol;

// The composed document passes through one buffer of this size, so the length a worker announces
// never decides how much memory is taken.
constexpr qsizetype CopyPiece = 65536;

const QString invalidReply = QStringLiteral("Invalid reply from the PDF worker.");

core::InvalidDataException InvalidReply()
{
    return core::InvalidDataException(invalidReply);
}

// A buffer for a page's pixels, its memory made present in one step. A page is megabytes of fresh memory,
// and faulting it in page by page as the pixels arrive costs about as much as copying them; large pages
// and one population call are only advice, so a system without them simply faults as before.
QByteArray FreshPixels(qint64 bytes)
{
    // The bytes are indeterminate until written; a caller must fill the whole buffer before
    // handing it on, as ReadPixels does on both of its paths.
    QByteArray pixels(bytes, Qt::Uninitialized);
    constexpr quintptr pageMask = 4095;
    // The start is rounded up and the end down, so that only whole pages inside the buffer are
    // advised; madvise wants a page-aligned start. A buffer of 8192 bytes at 0x1010 gives begin
    // 0x2000 and end 0x3000: one page of 4096 bytes.
    const auto begin = (reinterpret_cast<quintptr>(pixels.data()) + pageMask) & ~pageMask;
    const auto end = (reinterpret_cast<quintptr>(pixels.data()) + static_cast<quintptr>(bytes)) & ~pageMask;
    // A small buffer may hold no whole page. The end can then lie before the start, and the
    // unsigned difference would wrap to a huge length.
    if (end > begin) {
        void *const whole = reinterpret_cast<void *>(begin);
        (void)::madvise(whole, end - begin, MADV_HUGEPAGE);
        (void)::madvise(whole, end - begin, MADV_POPULATE_WRITE);
    }
    return pixels;
}

} // namespace

namespace PdfWorkerReplies {

PdfException ReadError(WireReader &reader)
{
    // The code is read in a statement of its own because it comes first on the wire; as two
    // arguments of one call, the two reads would have no fixed order.
    const auto code = static_cast<PdfError>(reader.ReadInt32());
    return PdfException(code, reader.ReadString());
}

DocumentReply ReadDocument(WireReader &reader, QIODevice &output)
{
    DocumentReply reply;
    reply.PageCount = reader.ReadInt32();
    const qint32 length = reader.ReadInt32();
    // Both numbers are checked before the first write, so a reply refused here leaves the output
    // untouched.
    if (reply.PageCount < 0 || length < 0) {
        throw InvalidReply();
    }
    QByteArray piece(CopyPiece, Qt::Uninitialized);
    for (qint32 left = length; left > 0;) {
        // A length of 150000 is taken as 65536, 65536 and 18928 bytes.
        const qsizetype take = std::min<qsizetype>(left, CopyPiece);
        reader.ReadRaw(piece.data(), take);
        left -= static_cast<qint32>(take);
        // A short write counts as a failure too. The first failure's text is kept, and as it is
        // tested first, nothing more is written after it.
        if (!reply.WriteFailure && output.write(piece.constData(), take) != take) {
            reply.WriteFailure = output.errorString();
        }
    }
    return reply;
}

qint64 ReadPixelCount(WireReader &reader, int width, int height)
{
    // Widened before multiplying: 30000 x 30000 x 4 is 3600000000, more than an int holds. Such a
    // size can never equal the 32-bit count read below, so it is refused.
    const qint64 expected = qint64(width) * height * 4;
    if (reader.ReadInt32() != expected) { // a refused size is an error reply, never a short block
        throw InvalidReply();
    }
    return expected;
}

QByteArray ReadPixels(WireReader &reader, int width, int height, const char *shared)
{
    const qint64 expected = ReadPixelCount(reader, width, height);
    // The allocation follows the size the caller asked for, and only after the worker's count has
    // matched it.
    QByteArray pixels = FreshPixels(expected);
    if (shared != nullptr) {
        // With shared memory the reply holds just the count; reading pixels from the pipe here
        // would eat into whatever comes next.
        std::memcpy(pixels.data(), shared, static_cast<size_t>(expected));
    } else {
        reader.ReadRaw(pixels.data(), pixels.size());
    }
    return pixels;
}

PdfSearchResult ReadSearch(WireReader &reader)
{
    PdfSearchResult result;
    result.Truncated = reader.ReadBool();
    // The hits and their rectangles grow as their bytes arrive, so a count alone never costs memory.
    const int hits = reader.ReadCount(PdfDocument::MaxSearchHits, invalidReply);
    for (int i = 0; i < hits; ++i) {
        PdfSearchHit hit;
        hit.Page = reader.ReadInt32();
        // This limit holds for each hit by itself, not for the whole result.
        const int rects = reader.ReadCount(RemotePdfDocument::MaxSearchRects, invalidReply);
        for (int r = 0; r < rects; ++r) {
            hit.Rects.push_back(PdfEditWire::ReadRect(reader));
        }
        result.Hits.push_back(std::move(hit));
    }
    return result;
}

PdfPageText ReadPageCharacters(WireReader &reader)
{
    PdfPageText text;
    text.Text = reader.ReadString();
    const qint32 boxes = reader.ReadInt32();
    if (boxes < 0 || boxes > text.Text.size()) { // one box per UTF-16 unit at most
        throw InvalidReply();
    }
    // Reserving ahead is bounded here: the count is no larger than the length of the text that has
    // already arrived.
    text.Boxes.reserve(static_cast<size_t>(boxes));
    for (qint32 i = 0; i < boxes; ++i) {
        PdfRect box;
        // Left, bottom, right, top is the order on the wire, so these reads cannot be rearranged.
        box.Left = reader.ReadFloat32();
        box.Bottom = reader.ReadFloat32();
        box.Right = reader.ReadFloat32();
        box.Top = reader.ReadFloat32();
        text.Boxes.push_back(box);
    }
    return text;
}

std::vector<PdfMark> ReadMarks(WireReader &reader, int page)
{
    const QString invalid = QStringLiteral("Invalid marks from the PDF worker.");
    const int count = reader.ReadCount(MaxMarks, invalid);
    std::vector<PdfMark> marks;
    for (int i = 0; i < count; ++i) {
        const QString json = reader.ReadString();
        // One mark that cannot be parsed fails the whole reply; the marks read before it are
        // dropped with the vector.
        try {
            marks.push_back(PdfEditWire::ReadMark(json, page));
        } catch (const core::InvalidDataException &) {
            throw core::InvalidDataException(invalid); // the shared reader speaks of a request
        }
    }
    return marks;
}

std::vector<PdfFormField> ReadFormFields(WireReader &reader)
{
    const QString json = reader.ReadString();
    try {
        // An empty string stands for no fields and never reaches the JSON parser.
        return json.isEmpty() ? std::vector<PdfFormField>() : PdfFormJson::ListFromJson(json);
    } catch (const core::InvalidDataException &) {
        throw core::InvalidDataException(QStringLiteral("Invalid form fields from the PDF worker."));
    }
}

PdfPageGeometry ReadGeometry(WireReader &reader)
{
    PdfPageGeometry geometry;
    // The mask brings any number into 0 to 3 quarter turns: 5 becomes 1 and -1 becomes 3.
    geometry.Turns = reader.ReadInt32() & 3;
    geometry.Left = reader.ReadFloat64();
    geometry.Bottom = reader.ReadFloat64();
    geometry.Width = reader.ReadFloat64();
    geometry.Height = reader.ReadFloat64();
    return geometry;
}

QStringList ReadPaths(WireReader &reader)
{
    const int count = reader.ReadCount(PdfWorkerProtocol::MaxImagePages, invalidReply);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(reader.ReadString());
    }
    return paths;
}

} // namespace PdfWorkerReplies

RemotePdfDocument::OpenReply RemotePdfDocument::ReadOpenReply(WireReader &reader)
{
    OpenReply reply;
    reply.Id = reader.ReadInt32();
    const qint32 pages = reader.ReadInt32();
    if (pages < 0 || pages > MaxPages) {
        throw InvalidReply();
    }
    for (qint32 i = 0; i < pages; ++i) { // grows with what arrives, not with the announced count
        const double width = reader.ReadFloat64();
        const double height = reader.ReadFloat64();
        reply.Sizes.push_back(PdfPageSize{width, height});
    }
    PdfDocumentInfo &info = reply.Info;
    // The order of this list is the order of the strings on the wire. The pointers lead into
    // reply.Info, so each read fills its field directly.
    for (QString *text : {&info.Title, &info.Author, &info.Subject, &info.Keywords, &info.Creator, &info.Producer,
             &info.CreationDate, &info.ModificationDate, &info.Version}) {
        *text = reader.ReadString();
    }
    info.IsEncrypted = reader.ReadBool();
    info.CanPrint = reader.ReadBool();
    info.CanCopy = reader.ReadBool();
    info.CanModify = reader.ReadBool();
    info.SignatureCount = reader.ReadInt32();
    info.HasForm = reader.ReadBool();
    return reply;
}

// Reads a tree in depth-first order: a count, then for each item its title, its page and its own
// list of children in the same form. An item A with one child B arrives as 1, A, page, 1, B, page,
// 0; the count of 0 ends a branch.
std::vector<PdfOutlineItem> RemotePdfDocument::ReadOutline(WireReader &reader, int depth)
{
    const QString invalid = QStringLiteral("Invalid outline from the PDF worker.");
    const int count = reader.ReadCount(MaxOutlineItems, invalid);
    // The limit bounds the recursion, and with it the stack, however deep the worker nests its
    // lists. It is applied to empty lists too, so items can only stand at depths below
    // MaxOutlineDepth.
    if (depth > MaxOutlineDepth) {
        throw core::InvalidDataException(invalid);
    }
    std::vector<PdfOutlineItem> items;
    for (int i = 0; i < count; ++i) {
        PdfOutlineItem item;
        item.Title = reader.ReadString();
        item.PageIndex = reader.ReadInt32();
        item.Children = ReadOutline(reader, depth + 1);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace quorin::pdfengine::worker
