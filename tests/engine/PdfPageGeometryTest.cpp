/*
 * Pins down how page coordinates map to display coordinates for a page shown in quarter turns, and
 * how the small geometry records behave. The mapping is checked first at known corners, then as a
 * round trip through ToPage and ToDisplay. The remaining cases fix value equality, printed form
 * and the numeric error codes.
 */
#include "engine/PdfException.h"
#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageSize.h"
#include "engine/PdfRect.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorin::pdfengine;

TEST(PdfPageGeometryTest, MapsCornersOfEachQuarterTurn)
{
    // Turn counts outside 0 to 3 act as no turn: -1 gives the corners of 0, not those of 3.
    struct Case {
        const char *Name;
        int Turns;
        PdfPoint DisplayOrigin; // where the display origin lies in page space
        PdfPoint DisplayFarCorner;
    };
    // Visible box 612 x 792 at (0, 0).
    const Case cases[] = {
        {"None", 0, {0, 0}, {612, 792}},
        {"OneTurn", 1, {612, 0}, {0, 792}},
        {"TwoTurns", 2, {612, 792}, {0, 0}},
        {"ThreeTurns", 3, {0, 792}, {612, 0}},
        {"FourIsNotReduced", 4, {0, 0}, {612, 792}},
        {"MinusOneIsNotReduced", -1, {0, 0}, {612, 792}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfPageGeometry geometry{c.Turns, 0, 0, 612, 792};
        // An odd turn swaps the sides of the display. With one turn the display is 792 wide and
        // 612 high, so its far corner (792, 612) lands on page point (0, 792).
        const bool odd = c.Turns == 1 || c.Turns == 3;
        EXPECT_EQ(geometry.ToPage(0, 0), c.DisplayOrigin);
        EXPECT_EQ(geometry.ToPage(odd ? 792 : 612, odd ? 612 : 792), c.DisplayFarCorner);
        EXPECT_EQ(geometry.ToDisplay(c.DisplayOrigin.X, c.DisplayOrigin.Y), (PdfPoint{0, 0}));
    }
}

TEST(PdfPageGeometryTest, ToDisplayUndoesToPageForAnOffsetBox)
{
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        // The box starts away from the origin, so a mapping that forgets the offset in one
        // direction fails here. The sample points are whole or half numbers, which doubles hold
        // exactly.
        const PdfPageGeometry geometry{turns, 30, -40, 500, 700};
        for (const PdfPoint point : {PdfPoint{0, 0}, PdfPoint{12.5, 99}, PdfPoint{480, 10}}) {
            const PdfPoint page = geometry.ToPage(point.X, point.Y);
            EXPECT_EQ(geometry.ToDisplay(page.X, page.Y), point);
        }
    }
}

TEST(PdfPageGeometryTest, PlainIsTheIdentity)
{
    const PdfPageGeometry plain = PdfPageGeometry::Plain(612, 792);
    EXPECT_EQ(plain, (PdfPageGeometry{0, 0, 0, 612, 792}));
    EXPECT_EQ(plain.ToPage(10, 20), (PdfPoint{10, 20}));
    EXPECT_EQ(plain.ToDisplay(10, 20), (PdfPoint{10, 20}));
}

TEST(PdfPageGeometryTest, RecordsCompareByValueWithNanEqualToNan)
{
    // NaN never equals itself under plain floating-point comparison, so a member-by-member ==
    // would fail these checks.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ((PdfRect{1, 2, 3, 4}), (PdfRect{1, 2, 3, 4}));
    EXPECT_NE((PdfRect{1, 2, 3, 4}), (PdfRect{1, 2, 3, 5}));
    EXPECT_EQ((PdfPageSize{nan, 5}), (PdfPageSize{nan, 5}));
    EXPECT_NE((PdfPageSize{nan, 5}), (PdfPageSize{1, 5}));
    EXPECT_EQ((PdfPageGeometry{1, nan, 0, 1, 1}), (PdfPageGeometry{1, nan, 0, 1, 1}));
}

TEST(PdfPageGeometryTest, RectKeepsSwappedCorners)
{
    // Corners are not put in order: the width is 5 - 10 = -5.
    const PdfRect rect{10, 10, 5, 20};
    EXPECT_EQ(rect.Width(), -5);
    EXPECT_EQ(rect.Height(), 10);
    EXPECT_EQ(rect.ToString().toStdString(),
              "PdfRect { Left = 10, Bottom = 10, Right = 5, Top = 20, Width = -5, Height = 10 }");
    EXPECT_EQ((PdfPageSize{595.28, 841.89}).ToString().toStdString(),
              "PdfPageSize { Width = 595.28, Height = 841.89 }");
}

TEST(PdfPageGeometryTest, ExceptionCodesKeepTheirNumbers)
{
    // The factory takes a zero-based index while the message counts from one, so index 2 reads
    // "Page 3".
    const PdfException error = PdfException::PageNotFound(2);
    EXPECT_EQ(static_cast<int>(error.Error()), 5);
    EXPECT_EQ(static_cast<PdfError>(5), PdfError::PageNotFound);
    EXPECT_EQ(error.Message().toStdString(), "Page 3 does not exist.");
    EXPECT_EQ(static_cast<int>(PdfError::WriteFailed), 7);
}
