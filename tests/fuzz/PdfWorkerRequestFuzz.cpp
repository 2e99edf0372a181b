// The worker host's request readers: the first byte picks a declared request
// (its edit list, with counts, kinds, nested field specs, marks and content-edit
// JSON, is the richest), the rest is read as its fields. Whatever is read must
// write back to bytes that read again to the same request.
#include "engine/worker/WireFormat.h"
#include "engine/worker/WireMessages.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;

namespace {

template<typename Request>
void ReadAndRewrite(const QByteArray &bytes)
{
    BufferSource source(bytes);
    WireReader reader(source);
    QByteArray once;
    try {
        once = Wire::Encode(Wire::ReadRequest<Request>(reader));
    } catch (const EndOfStreamException &) {
        return; // a request cut short: the host ends without a reply
    }
    BufferSource again(once);
    WireReader rereader(again);
    if (Wire::Encode(Wire::ReadRequest<Request>(rereader)) != once || again.Remaining() != 0) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t choice = data[0] % std::tuple_size_v<Wire::Requests>;
    const QByteArray rest = vellix::fuzz::Bytes(data + 1, size - 1);
    vellix::fuzz::OnlyDocumentedFailures([&] {
        size_t index = 0;
        Wire::ForEachRequest([&]<typename R>(std::type_identity<R>) {
            if (index++ == choice) {
                ReadAndRewrite<R>(rest);
            }
        });
    });
    return 0;
}
