// The fields whose wire form needs more than their declaration: pixels, whole documents, edits and
// character boxes.
#include "engine/worker/WireMessages.h"

#include "engine/worker/PdfEditWire.h"

#include <QIODevice>

#include <sys/mman.h>

namespace quorin::pdfengine::worker::Wire {

namespace {

constexpr qsizetype CopyPiece = 65536;

} // namespace

// A page is megabytes of fresh memory, and faulting it in page by page as the pixels arrive costs about
// as much as copying them; large pages and one population call are only advice, so a system without
// them simply faults as before.
QByteArray PixelBlock::Fresh(qint64 bytes)
{
    QByteArray pixels(bytes, Qt::Uninitialized);
    constexpr quintptr pageMask = 4095;
    const auto begin = (reinterpret_cast<quintptr>(pixels.data()) + pageMask) & ~pageMask;
    const auto end = (reinterpret_cast<quintptr>(pixels.data()) + static_cast<quintptr>(bytes)) & ~pageMask;
    if (end > begin) {
        void *const whole = reinterpret_cast<void *>(begin);
        (void)::madvise(whole, end - begin, MADV_HUGEPAGE);
        (void)::madvise(whole, end - begin, MADV_POPULATE_WRITE);
    }
    return pixels;
}

void Codec<PixelBlock>::Write(WireWriter &writer, const PixelBlock &pixels)
{
    writer.WriteBlock(pixels.Bytes);
}

// A refused size is an error reply, never a block of another size. Without an expected size the block
// grows with the bytes that arrive, as any other.
void Codec<PixelBlock>::Read(In &in, PixelBlock &pixels)
{
    if (pixels.Expected < 0) {
        Codec<QByteArray>::Read(in, pixels.Bytes);
        return;
    }
    const qint32 length = in.Reader.ReadInt32();
    if (length != pixels.Expected) {
        in.Refuse();
    }
    pixels.Bytes = PixelBlock::Fresh(length);
    in.Reader.ReadRaw(pixels.Bytes.data(), length);
}

void Codec<DocumentBytes>::Write(WireWriter &writer, const DocumentBytes &document)
{
    writer.WriteBlock(document.Bytes);
}

void Codec<DocumentBytes>::Read(In &in, DocumentBytes &document)
{
    if (document.Output == nullptr) {
        Codec<QByteArray>::Read(in, document.Bytes);
        return;
    }
    const qint32 length = in.Reader.ReadInt32();
    if (length < 0) {
        in.Refuse();
    }
    QByteArray piece(CopyPiece, Qt::Uninitialized);
    for (qint32 left = length; left > 0;) {
        const qsizetype take = std::min<qsizetype>(left, CopyPiece);
        in.Reader.ReadRaw(piece.data(), take);
        left -= static_cast<qint32>(take);
        if (!document.WriteFailure && document.Output->write(piece.constData(), take) != take) {
            document.WriteFailure = document.Output->errorString();
        }
    }
}

void Codec<std::vector<PdfPageEdit>>::Write(WireWriter &writer, const std::vector<PdfPageEdit> &edits)
{
    PdfEditWire::Write(writer, edits);
}

void Codec<std::vector<PdfPageEdit>>::Read(In &in, std::vector<PdfPageEdit> &edits)
{
    edits = PdfEditWire::Read(in.Reader);
}

void Float32Rect::Write(WireWriter &writer, const PdfRect &rect)
{
    for (const double value : {rect.Left, rect.Bottom, rect.Right, rect.Top}) {
        writer.WriteFloat32(static_cast<float>(value));
    }
}

void Float32Rect::Read(In &in, PdfRect &rect)
{
    for (double *value : {&rect.Left, &rect.Bottom, &rect.Right, &rect.Top}) {
        *value = in.Reader.ReadFloat32();
    }
}

} // namespace quorin::pdfengine::worker::Wire
