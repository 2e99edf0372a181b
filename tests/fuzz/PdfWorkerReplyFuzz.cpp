// The application's readers of worker replies: a worker taken over by a hostile
// file can answer anything. The first byte picks the reply (every declared reply,
// then the error reply); the rest is the reply after its status byte, or for the
// JSON readers the text a reply carries. Whatever a reply reader accepts must
// write back to the same bytes; whatever a JSON reader accepts must write back
// and read again to the same record.
#include "engine/forms/PdfFormJson.h"
#include "engine/marks/PdfMark.h"
#include "engine/worker/WireFormat.h"
#include "engine/worker/WireMessages.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;

namespace {

void Check(bool holds)
{
    if (!holds) {
        __builtin_trap();
    }
}

// Reads a reply from the bytes; what was read writes back to bytes that read again to the same reply
// (text that is not UTF-8 settles after one pass, so the written form is compared).
template<typename Reply>
void ReadAndRewrite(const QByteArray &bytes)
{
    BufferSource source(bytes);
    WireReader wire(source);
    const QByteArray once = Wire::Encode(Wire::ReadReply<Reply>(wire));
    BufferSource again(once);
    WireReader rereader(again);
    Check(Wire::Encode(Wire::ReadReply<Reply>(rereader)) == once && again.Remaining() == 0);
}

void ReadWire(quint8 reader, const QByteArray &reply)
{
    constexpr size_t requests = std::tuple_size_v<Wire::Requests>;
    if (reader == requests) {
        ReadAndRewrite<Wire::ErrorReply>(reply);
        return;
    }
    if (reader == requests + 1) { // the pixels of a page of the size asked for
        Wire::RenderReply pixels;
        pixels.Pixels.Expected = reply.isEmpty() ? 0 : quint8(reply.front()) * 4;
        BufferSource source(reply.mid(1));
        WireReader wire(source);
        Wire::ReadReplyInto(wire, pixels);
        Check(pixels.Pixels.Bytes.size() == pixels.Pixels.Expected);
        return;
    }
    if (reader == requests + 2) { // a document copied to its output as it arrives
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        Wire::DocumentReply document {.PageCount = 0, .Pdf = {.Bytes = {}, .Output = &output, .WriteFailure = {}}};
        BufferSource source(reply);
        WireReader wire(source);
        Wire::ReadReplyInto(wire, document);
        Check(document.PageCount >= 0 && !document.Pdf.WriteFailure);
        return;
    }
    size_t index = 0;
    Wire::ForEachRequest([&]<typename R>(std::type_identity<R>) {
        if (index++ == reader) {
            ReadAndRewrite<typename R::Reply>(reply);
        }
    });
}

void ReadJson(quint8 reader, const QString &json)
{
    switch (reader) {
    case 0: {
        const std::vector<PdfFormField> fields = PdfFormJson::ListFromJson(json);
        Check(PdfFormJson::ListFromJson(PdfFormJson::ToJson(fields)) == fields);
        break;
    }
    case 1: {
        const PdfFormField field = PdfFormJson::FieldFromJson(json);
        Check(PdfFormJson::FieldFromJson(PdfFormJson::ToJson(field)) == field);
        break;
    }
    default:
        if (const std::optional<PdfMark> mark = PdfMark::FromJson(json)) {
            // A zero colour, width or font size is left out and reads back as the
            // record's default, so the text settles after one pass.
            const std::optional<PdfMark> settled = PdfMark::FromJson(mark->ToJson());
            Check(settled.has_value());
            const QString written = settled->ToJson();
            const std::optional<PdfMark> again = PdfMark::FromJson(written);
            Check(again && again->ToJson() == written);
        }
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    constexpr quint8 WireReaders = std::tuple_size_v<Wire::Requests> + 3;
    constexpr quint8 JsonReaders = 3;
    const quint8 choice = data[0] % (WireReaders + JsonReaders);
    const QByteArray rest = vellix::fuzz::Bytes(data + 1, size - 1);
    vellix::fuzz::OnlyDocumentedFailures([&] {
        try {
            if (choice < WireReaders) {
                ReadWire(choice, rest);
            } else {
                ReadJson(choice - WireReaders, QString::fromUtf8(rest));
            }
        } catch (const EndOfStreamException &) {
            // a reply cut short: the client drops the worker
        }
    });
    return 0;
}
