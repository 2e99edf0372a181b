// Inflates arbitrary bytes and undoes PNG predictors over the result; the first byte picks the row width.
#include "engine/writing/StreamFilters.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorin::pdfengine::writing;
    if (size == 0) {
        return 0;
    }
    const qint64 columns = qint64(data[0]) - 8; // a few widths below one as well
    const QByteArray bytes = vellix::fuzz::Bytes(data + 1, size - 1);
    vellix::fuzz::OnlyDocumentedFailures([&] {
        (void)StreamFilters::UndoPngPredictor(bytes, columns);
        (void)StreamFilters::UndoPngPredictor(StreamFilters::Inflate(bytes, 1 << 20), columns);
    });
    return 0;
}
