/*
 * Pins down the arithmetic that turns page rectangles into pixel boxes and fills those boxes with
 * a colour. The tests follow the order in which the results feed each other: a render scale, an
 * inverted matrix, rectangle tests, pixel boxes built with that inverse, and finally painting into
 * a buffer. Page coordinates grow upwards while pixel rows count down from the top, so several
 * expected values depend on a flip. Pixel boxes are half open, so X1 and Y1 lie one past the last
 * column and row.
 */
#include "engine/redaction/RedactionGeometry.h"

#include "engine/PdfException.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorin::pdfengine;
using namespace quorin::pdfengine::RedactionGeometry;

// The cap applies to the pixel count after scaling, width * height * scale². At 5000 x 5000 points
// a scale of 2 gives exactly 100,000,000 pixels and is still allowed; beyond that the scale falls
// to sqrt(cap / area). The zero-width case has no area to divide by and must still give 2.
TEST(RedactionGeometryTest, ScaleIsTwoUntilTheRenderingWouldPassOneHundredMillionPixels)
{
    struct Case {
        const char *Name;
        double Width;
        double Height;
        double Scale;
    };
    const Case cases[] = {
        {"Letter", 612, 792, 2},
        {"A0", 2384, 3370, 2},
        {"ExactlyAtTheCap", 5000, 5000, 2},
        {"Huge", 7200, 7200, std::sqrt(100000000.0 / (7200.0 * 7200.0))},
        {"Banner", 14400, 3000, std::sqrt(100000000.0 / (14400.0 * 3000.0))},
        {"Empty", 0, 792, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const double scale = RedactScale(c.Width, c.Height);
        EXPECT_DOUBLE_EQ(scale, c.Scale);
        // The square root is rounded, so the product may land a hair above the cap; the relative
        // slack of 1e-12 absorbs that.
        EXPECT_LE(c.Width * scale * c.Height * scale, 100000000.0 * (1 + 1e-12));
    }
    EXPECT_NEAR(RedactScale(7200, 7200), 1.389, 0.001);
}

TEST(RedactionGeometryTest, InvertUndoesAMatrixAndRefusesASingularOne)
{
    // A plain shift, a quarter turn, a stretch with an offset and a skewed matrix. The turn has A
    // and D at zero, so an inverse that divided by either one would fail here.
    const PdfMatrix matrices[] = {
        {.A = 1, .B = 0, .C = 0, .D = 1, .E = 10, .F = 20},
        {.A = 0, .B = 1, .C = -1, .D = 0, .E = 612, .F = 0},
        {.A = 200, .B = 0, .C = 0, .D = 100, .E = 50, .F = 600},
        {.A = 2, .B = 1, .C = 1, .D = 3, .E = -7, .F = 5},
    };
    for (const PdfMatrix &m : matrices) {
        const PdfMatrix inverse = Invert(m);
        for (const PdfPoint p : {PdfPoint {0, 0}, PdfPoint {3, -4}, PdfPoint {100, 250}}) {
            const PdfPoint there = PdfEditGeometry::Map(m, p.X, p.Y);
            const PdfPoint back = PdfEditGeometry::Map(inverse, there.X, there.Y);
            EXPECT_NEAR(back.X, p.X, 1e-3);
            EXPECT_NEAR(back.Y, p.Y, 1e-3);
        }
    }
    // Both have a determinant A * D - B * C of zero. The second gives 2 * 2 - 4 * 1 = 0 with no
    // zero among A to D, so looking for zero entries would not be enough to spot it.
    for (const PdfMatrix &singular : {PdfMatrix {.A = 0, .B = 0, .C = 0, .D = 0, .E = 5, .F = 5},
             PdfMatrix {.A = 2, .B = 4, .C = 1, .D = 2, .E = 0, .F = 0}}) {
        try {
            (void)Invert(singular);
            // Reached only when Invert returns normally; without it a missing exception would let
            // the test pass unnoticed.
            ADD_FAILURE() << "a singular matrix was inverted";
        } catch (const PdfException &error) {
            EXPECT_EQ(error.Error(), PdfError::InvalidFormat);
            EXPECT_EQ(error.Message(), QStringLiteral("A page object cannot be measured."));
        }
    }
}

TEST(RedactionGeometryTest, RectanglesThatOnlyTouchDoNotIntersectButEdgesCountAsContained)
{
    struct Case {
        const char *Name;
        PdfRect A;
        PdfRect B;
        bool Intersects;
        bool AContainsB;
    };
    // Intersection needs a shared area, so a common edge at x = 10 does not count, while
    // containment accepts equal edges. In "Larger" A lies inside B, which makes them intersect but
    // leaves Contains(A, B) false.
    const Case cases[] = {
        {"Overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, true, false},
        {"TouchingRightEdge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, false},
        {"TouchingTopEdge", {0, 0, 10, 10}, {0, 10, 10, 20}, false, false},
        {"Apart", {0, 0, 10, 10}, {20, 20, 30, 30}, false, false},
        {"InsideSharingEdges", {0, 0, 10, 10}, {0, 0, 10, 5}, true, true},
        {"Same", {0, 0, 10, 10}, {0, 0, 10, 10}, true, true},
        {"Larger", {2, 2, 8, 8}, {0, 0, 10, 10}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Intersects(c.A, c.B), c.Intersects);
        // Swapping the arguments must not change the answer; containment has a direction and is
        // checked one way only.
        EXPECT_EQ(Intersects(c.B, c.A), c.Intersects);
        EXPECT_EQ(Contains(c.A, c.B), c.AContainsB);
    }
}

TEST(RedactionGeometryTest, PixelRectMapsThroughDisplaySpaceGrowsAndClamps)
{
    // A page 100 x 200 points turned once: page (x, y) is display (y, 100 - x), 200 x 100 points.
    const PdfMatrix toDisplay = Invert(PdfEditGeometry::DisplayToPage(PdfRect {0, 0, 100, 200}, 1));
    // Two pixels a point turn the 200 x 100 point display into the 400 x 200 pixels below. The 100
    // passed to PixelRect is the display height in points, needed for the flip.
    const double scale = 2;
    const int width = 400;
    const int height = 200;
    // Page (10, 20)-(30, 50) shows at display x 20..50, y 70..90, that is rows (100 - 90) .. (100 - 70).
    EXPECT_EQ(PixelRect(toDisplay, PdfRect {10, 20, 30, 50}, scale, 100, width, height, false),
        (PixelBox {.X0 = 40, .Y0 = 20, .X1 = 100, .Y1 = 60}));
    // The last argument adds one pixel on each side, so 40..100 by 20..60 becomes 39..101 by
    // 19..61.
    EXPECT_EQ(PixelRect(toDisplay, PdfRect {10, 20, 30, 50}, scale, 100, width, height, true),
        (PixelBox {.X0 = 39, .Y0 = 19, .X1 = 101, .Y1 = 61}));
    // Fractions round outwards; the page edge clamps.
    EXPECT_EQ(PixelRect(toDisplay, PdfRect {-5, -5, 0.2, 10.3}, scale, 100, width, height, true),
        (PixelBox {.X0 = 0, .Y0 = 0, .X1 = 22, .Y1 = 2}));
    // Display x 300..400 becomes columns 600..800, past the width of 400, so clamping leaves
    // nothing.
    EXPECT_TRUE(PixelRect(toDisplay, PdfRect {300, 300, 400, 400}, scale, 100, width, height, true).IsEmpty());
}

TEST(RedactionGeometryTest, PicturePixelRectCountsRowsFromTheTopOfThePicture)
{
    // A 100 x 50 pixel picture drawn over page (100, 600)-(300, 700): 2 points a pixel both ways.
    const PdfMatrix inverse = Invert(PdfMatrix {.A = 200, .B = 0, .C = 0, .D = 100, .E = 100, .F = 600});
    // The lower left 50 x 50 points: columns 0..25 and the bottom 25 rows, one pixel more around.
    EXPECT_EQ(PicturePixelRect(inverse, PdfRect {100, 600, 150, 650}, 100, 50),
        (PixelBox {.X0 = 0, .Y0 = 24, .X1 = 26, .Y1 = 50}));
    // Page x 400..500 is 1.5 to 2 picture widths from the left edge, outside the picture even
    // after growing by a pixel.
    EXPECT_TRUE(PicturePixelRect(inverse, PdfRect {400, 100, 500, 200}, 100, 50).IsEmpty());
}

TEST(RedactionGeometryTest, PaintWritesOpaqueBlueGreenRedIntoTheBoxOnly)
{
    const int width = 4;
    QByteArray pixels(width * 3 * 4, '\0');
    // The colour's top byte is zero, yet the painted alpha must be 0xFF. X1 = 3 and Y1 = 2 are
    // excluded, so only columns 1 and 2 of row 1 change.
    Paint(pixels, width, PixelBox {.X0 = 1, .Y0 = 1, .X1 = 3, .Y1 = 2}, 0x00123456);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width; ++x) {
            const char *p = pixels.constData() + (y * width + x) * 4;
            const bool inside = y == 1 && (x == 1 || x == 2);
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(static_cast<quint8>(p[0]), inside ? 0x56 : 0);
            EXPECT_EQ(static_cast<quint8>(p[1]), inside ? 0x34 : 0);
            EXPECT_EQ(static_cast<quint8>(p[2]), inside ? 0x12 : 0);
            EXPECT_EQ(static_cast<quint8>(p[3]), inside ? 0xFF : 0);
        }
    }
}
