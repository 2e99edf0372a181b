#include "engine/creation/Bidi.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace quorin::pdfengine::creation::Bidi {

namespace {

struct BidiDeleter {
    void operator()(UBiDi *bidi) const { ubidi_close(bidi); }
};

// Every character that can make text right to left, or that embeds or overrides a direction, lies at or
// above the Hebrew block.
bool MayNeedReordering(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0590; });
}

} // namespace

std::vector<std::uint8_t> Levels(const QString &paragraph, bool rightToLeft)
{
    const auto length = size_t(paragraph.size());
    if (!rightToLeft && !MayNeedReordering(paragraph)) {
        return std::vector<std::uint8_t>(length, 0);
    }
    const std::uint8_t base = rightToLeft ? 1 : 0;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, BidiDeleter> bidi(ubidi_openSized(int32_t(length), 0, &status));
    if (U_SUCCESS(status)) {
        ubidi_setPara(
            bidi.get(), reinterpret_cast<const UChar *>(paragraph.utf16()), int32_t(length), base, nullptr, &status);
    }
    const UBiDiLevel *levels = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    // ICU fails only for want of memory; the paragraph then keeps its base level throughout.
    if (!levels || U_FAILURE(status)) {
        return std::vector<std::uint8_t>(length, base);
    }
    return std::vector<std::uint8_t>(levels, levels + length);
}

std::vector<int> VisualOrder(const std::vector<std::uint8_t> &levels)
{
    std::vector<int> order(levels.size());
    if (std::all_of(levels.begin(), levels.end(), [](std::uint8_t level) { return level == 0; })) {
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    ubidi_reorderVisual(levels.data(), int32_t(levels.size()), order.data());
    return order;
}

} // namespace quorin::pdfengine::creation::Bidi
