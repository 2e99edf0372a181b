// The worker host's request loop itself: arbitrary bytes as the input of PdfWorkerHost::Run, over a
// stand-in engine (PdfWorkerHostEngine.cpp). Whatever arrives, the host must answer or end: return 0
// (the input ended, or the exit request) or 1 (a request it could not read whole), never crash, hang
// or throw anything but an exhausted resource.
#include "engine/worker/PdfWorkerHost.h"
#include "engine/worker/WireFormat.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace quorin::pdfengine::worker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BufferSource input(vellix::fuzz::Bytes(data, size));
    BufferSink output;
    const int code = PdfWorkerHost::Run(input, output);
    if (code != 0 && code != 1) {
        __builtin_trap();
    }
    return 0;
}
