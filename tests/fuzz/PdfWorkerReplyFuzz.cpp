// The application's readers of worker replies: a worker taken over by a hostile
// file can answer anything. The first byte picks the reader; the rest is the
// reply after its status byte, or for the JSON readers the text a reply carries.
// Whatever a JSON reader accepts must write back and read again to the same record.
#include "engine/forms/PdfFormJson.h"
#include "engine/marks/PdfMark.h"
#include "engine/worker/PdfWorkerReplies_p.h"
#include "engine/worker/RemotePdfDocument.h"
#include "engine/worker/WireFormat.h"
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

void ReadWire(quint8 reader, const QByteArray &reply)
{
    BufferSource source(reply);
    WireReader wire(source);
    switch (reader) {
    case 0:
        (void)PdfWorkerReplies::ReadError(wire);
        break;
    case 1:
        (void)RemotePdfDocument::ReadOpenReply(wire);
        break;
    case 2:
        (void)RemotePdfDocument::ReadOutline(wire, 0);
        break;
    case 3: {
        const int width = wire.ReadByte();
        const int height = wire.ReadByte();
        Check(PdfWorkerReplies::ReadPixels(wire, width, height).size() == qsizetype(width) * height * 4);
        break;
    }
    case 4:
        (void)wire.ReadString(); // the text of a page
        break;
    case 5:
        (void)PdfWorkerReplies::ReadSearch(wire);
        break;
    case 6: {
        const PdfPageText text = PdfWorkerReplies::ReadPageCharacters(wire);
        Check(text.Boxes.size() <= static_cast<size_t>(text.Text.size()));
        break;
    }
    case 7:
        for (const PdfMark &mark : PdfWorkerReplies::ReadMarks(wire, 3)) {
            Check(mark.Page == 3);
        }
        break;
    case 8:
        (void)PdfWorkerReplies::ReadFormFields(wire);
        break;
    case 9:
        Check(PdfWorkerReplies::ReadGeometry(wire).Turns <= 3);
        break;
    default: {
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        const PdfWorkerReplies::DocumentReply document = PdfWorkerReplies::ReadDocument(wire, output);
        Check(document.PageCount >= 0 && !document.WriteFailure);
        break;
    }
    }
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
    constexpr quint8 WireReaders = 11;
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
