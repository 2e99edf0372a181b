/*
 * Builds PDFs with one picture and one line of text per page, the same bytes for the same
 * arguments. PicturePixels makes the raw RGB data once, and PicturePdf wraps it in stream objects
 * and hands the object list to BuildPdf. Object numbers are written into the references by hand,
 * so they depend on the order in which objects are added.
 */
#include "tests/engine/security/SecurityTestFiles.h"

#include "tests/engine/EngineTestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vellix::testing {

namespace {

// Smooth shading with a little deterministic grain: Flate gains little on it, JPEG a lot.
QByteArray PicturePixels(int side)
{
    QByteArray pixels;
    pixels.reserve(side * side * 3);
    std::uint32_t state = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, so the fixed seed gives the same
            // grain on every platform.
            state = state * 1664525U + 1013904223U;
            // The top four bits give 0 to 15, hence a grain from -8 to 7.
            const int grain = static_cast<int>(state >> 28) - 8;
            const double wave = 60 * std::sin(x / 9.0) * std::cos(y / 13.0);
            pixels += static_cast<char>(std::clamp(static_cast<int>(128 + wave) + grain, 0, 255));
            // Clamping comes before the cast because the grain can leave the byte range: with side
            // 100 and x 99, 252 + 7 would be 259 and becomes 255.
            pixels += static_cast<char>(std::clamp(x * 255 / side + grain, 0, 255));
            pixels += static_cast<char>(std::clamp(y * 255 / side - grain, 0, 255));
        }
    }
    return pixels;
}

// /Length counts the data alone; the line break before endstream is not part of it.
QByteArray StreamObject(const QByteArray &dict, const QByteArray &data)
{
    return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

} // namespace

QByteArray PicturePdf(int pages, int side, double drawn)
{
    const QByteArray pixels = PicturePixels(side);
    QByteArray kids;
    for (int i = 0; i < pages; ++i) {
        // Each page takes three numbers after the three shared objects, so two pages give "4 0 R 7
        // 0 R ".
        kids += QByteArray::number(4 + 3 * i) + " 0 R ";
    }
    // Position in the list plus one is the object number; adding a shared object here would shift
    // every 4 + 3i, 5 + 3i and 6 + 3i.
    std::vector<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(pages) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (int i = 0; i < pages; ++i) {
        const QByteArray size = QByteArray::number(drawn);
        const QByteArray content = "q " + size + " 0 0 " + size + " 72 600 cm /Im0 Do Q BT /F1 12 Tf 72 500 Td (Page "
            + QByteArray::number(i + 1) + ") Tj ET";
        // The order of these three additions must stay page, content, picture to match the
        // references: page 2 is object 7 and points to 8 and 9.
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
            + QByteArray::number(5 + 3 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /Im0 "
            + QByteArray::number(6 + 3 * i) + " 0 R >> >> >>");
        objects.push_back(StreamObject({}, content));
        objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width " + QByteArray::number(side) + " /Height "
                + QByteArray::number(side) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
            pixels));
    }
    return BuildPdf(objects);
}

} // namespace vellix::testing
