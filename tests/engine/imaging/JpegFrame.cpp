#include "tests/engine/imaging/JpegFrame.h"

namespace vellix::testing {

std::optional<JpegFrame> JpegFrameOf(const QByteArray &jpeg)
{
    const auto byte = [&jpeg](qsizetype at) { return static_cast<unsigned char>(jpeg.at(at)); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return std::nullopt;
    }
    // Segments after the start marker: 0xFF, the marker, a two-byte length that counts itself.
    for (qsizetype at = 2; at + 4 <= jpeg.size() && byte(at) == 0xFF;) {
        const unsigned char marker = byte(at + 1);
        switch (marker) {
        case 0xC0: // baseline
        case 0xC1: // extended sequential
            return JpegFrame::Sequential;
        case 0xC2:
            return JpegFrame::Progressive;
        case 0xDA: // a scan before any frame header
            return std::nullopt;
        default:
            at += 2 + (qsizetype(byte(at + 2)) << 8 | byte(at + 3));
        }
    }
    return std::nullopt;
}

} // namespace vellix::testing
