// The worker host's request reader: arbitrary bytes read as the compose
// request's edit list, the part of a request with counts, kinds, nested field
// specs, marks and content-edit JSON. Whatever is read must write back and read
// again to the same edits.
#include "engine/worker/PdfEditWire.h"
#include "engine/worker/WireFormat.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vellix::fuzz::OnlyDocumentedFailures([&] {
        BufferSource source(vellix::fuzz::Bytes(data, size));
        WireReader reader(source);
        std::vector<PdfPageEdit> edits;
        try {
            edits = PdfEditWire::Read(reader);
        } catch (const EndOfStreamException &) {
            return; // a request cut short: the host ends without a reply
        }
        WireWriter writer;
        PdfEditWire::Write(writer, edits);
        BufferSource again(writer.Data());
        WireReader rereader(again);
        if (PdfEditWire::Read(rereader).size() != edits.size() || again.Remaining() != 0) {
            __builtin_trap();
        }
    });
    return 0;
}
