// Reads object after object from arbitrary bytes and writes each one back.
#include "engine/writing/PdfParser.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorin::pdfengine::writing;
    const QByteArray bytes = vellix::fuzz::Bytes(data, size);
    vellix::fuzz::OnlyDocumentedFailures([&bytes] {
        PdfParser parser(bytes, 0);
        // Each pass must move the position forward. Without the check at the end of the loop, a
        // read that consumes nothing would repeat on the same bytes forever and show up as a hang.
        while (parser.Position() < bytes.size()) {
            const qint32 before = parser.Position();
            QByteArray written;
            parser.Read(0)->Write(written);
            (void)parser.PeekToken();
            if (parser.Position() <= before) {
                break;
            }
        }
    });
    return 0;
}
