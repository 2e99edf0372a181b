// The application's reader of tool results: a worker taken over by a hostile file can answer any text.
// The first byte picks the result type; the rest is the JSON text of the reply. Whatever is read must
// write back and read again to the same text.
#include "engine/PdfRect.h"
#include "engine/content/PdfContentObject.h"
#include "engine/inspection/PdfInspection.h"
#include "engine/layout/PdfPageLayout.h"
#include "engine/links/PdfLinkInfo.h"
#include "engine/security/PdfQualityPreview.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/PdfToolArgs.h"
#include "engine/worker/PdfToolJson.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::worker;

namespace {

template<typename T>
void RoundTrip(const QString &text)
{
    const std::optional<T> value = PdfToolJson::Read<T>(text);
    if (!value) {
        return;
    }
    const QString written = PdfToolJson::Write(*value);
    const std::optional<T> again = PdfToolJson::Read<T>(written);
    if (!again || PdfToolJson::Write(*again) != written) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const QString text = QString::fromUtf8(vellix::fuzz::Bytes(data + 1, size - 1));
    vellix::fuzz::OnlyDocumentedFailures([&] {
        switch (data[0] % 9) {
        case 0:
            RoundTrip<conversion::PdfComparison>(text);
            break;
        case 1:
            RoundTrip<PdfInspection>(text);
            break;
        case 2:
            RoundTrip<PdfPageLayout>(text);
            break;
        case 3:
            RoundTrip<std::vector<PdfContentObject>>(text);
            break;
        case 4:
            RoundTrip<std::vector<PdfLinkInfo>>(text);
            break;
        case 5:
            RoundTrip<PdfQualityPreview>(text);
            break;
        case 6:
            RoundTrip<PdfStructureCheck>(text);
            break;
        case 7:
            RoundTrip<QStringList>(text);
            break;
        default:
            RoundTrip<PdfPageArgs>(text);
            break;
        }
    });
    return 0;
}
