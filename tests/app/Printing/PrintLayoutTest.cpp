/*
 * Checks the arithmetic that places a PDF page, sized in points, on a printer's printable area,
 * sized in pixels. A table of cases drives Place, which scales the page to the area under Fit or
 * by the resolution under ActualSize, centres it and may turn it. Two more tests pin down Truncate
 * and Fit on their own, where the rounding decides the last pixel.
 */
#include "app/Printing/PrintLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using lumivelle::printing::PagePlacement;
using lumivelle::printing::PrintScale;
using quorin::pdfengine::PdfPageSize;
namespace PrintLayout = lumivelle::printing::PrintLayout;

namespace {

// The rows fill these fields by position, so a field moved or added here changes the meaning of
// the rows below. Expected reads X, Y, Width, Height, Turned, with the size as it lies on the
// paper after turning.
struct PlaceCase {
    const char *Name;
    PdfPageSize Page;
    int Width;
    int Height;
    // Decides the size of the ActualSize rows: 612 points at 300 dpi are 612 / 72 x 300 = 2550
    // pixels.
    int Dpi;
    PrintScale Scale;
    PagePlacement Expected;
};

class PrintLayoutPlaceTest : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PrintLayoutPlaceTest, PlacesThePageOnThePrintableArea)
{
    const PlaceCase &c = GetParam();
    const PagePlacement placed = PrintLayout::Place(c.Page, c.Width, c.Height, c.Dpi, c.Scale);
    EXPECT_EQ(placed.X, c.Expected.X);
    EXPECT_EQ(placed.Y, c.Expected.Y);
    EXPECT_EQ(placed.Width, c.Expected.Width);
    EXPECT_EQ(placed.Height, c.Expected.Height);
    EXPECT_EQ(placed.Turned, c.Expected.Turned);
}

// Under Fit the smaller ratio wins: for Letter 2380 / 612 = 3.889 against 3407 / 792 = 4.302, so
// the height is 3080 and Y is (3407 - 3080) / 2 = 163.5, cut to 163. A side is at least one pixel:
// 0.1 point at 300 dpi is 0.42 pixel, placed as 1. A square page turns on a landscape area but
// stays upright on a portrait or square one.
INSTANTIATE_TEST_SUITE_P(Cases, PrintLayoutPlaceTest,
    ::testing::Values(
        PlaceCase {"A4FittedAt600Dpi", {595, 842}, 4760, 6814, 600, PrintScale::Fit, {0, 39, 4760, 6736, false}},
        // 4958.33 and 7016.66 round to 4958 and 7017; -101.5 truncates toward zero.
        PlaceCase {
            "A4AtActualSize", {595, 842}, 4760, 6814, 600, PrintScale::ActualSize, {-99, -101, 4958, 7017, false}},
        PlaceCase {"LandscapePageTurnedOnPortraitArea", {842, 595}, 4760, 6814, 600, PrintScale::Fit,
            {0, 39, 4760, 6736, true}},
        PlaceCase {
            "LetterAtActualSize", {612, 792}, 2380, 3407, 300, PrintScale::ActualSize, {-85, 53, 2550, 3300, false}},
        PlaceCase {"LetterFitted", {612, 792}, 2380, 3407, 300, PrintScale::Fit, {0, 163, 2380, 3080, false}},
        PlaceCase {
            "SquarePageOnPortraitArea", {500, 500}, 2000, 3000, 300, PrintScale::Fit, {0, 500, 2000, 2000, false}},
        PlaceCase {"SquarePageOnSquareArea", {500, 500}, 2000, 2000, 300, PrintScale::Fit, {0, 0, 2000, 2000, false}},
        PlaceCase {"SquarePageTurnedOnLandscapeArea", {500, 500}, 3000, 2000, 300, PrintScale::Fit,
            {500, 0, 2000, 2000, true}},
        PlaceCase {"TinyPageAtActualSizeIsOnePixel", {0.1, 0.1}, 2000, 3000, 300, PrintScale::ActualSize,
            {999, 1499, 1, 1, false}},
        PlaceCase {"ZeroSideUnderFitIsOnePixel", {0, 500}, 2000, 3000, 300, PrintScale::Fit, {999, 0, 1, 3000, false}}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.Name); });

TEST(PrintLayoutTest, TruncatesTowardZeroAndSaturates)
{
    struct Case {
        const char *Name;
        double Value;
        int Expected;
    };
    // Casting NaN or a double beyond int's range is undefined in C++, so these values need an
    // answer of their own: 0 for NaN, the nearest limit for the rest.
    const Case cases[] = {
        {"Positive", 2.9, 2},
        {"Negative", -2.9, -2},
        {"NotANumber", std::nan(""), 0},
        {"TooLarge", 3e9, std::numeric_limits<int>::max()},
        {"TooSmall", -3e9, std::numeric_limits<int>::min()},
        {"Infinite", std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PrintLayout::Truncate(c.Value), c.Expected);
    }
}

TEST(PrintLayoutTest, FitFloorsSoThatThePageStaysInsideTheArea)
{
    EXPECT_EQ(PrintLayout::Fit({600, 800}, 1200, 1000, false), QSize(750, 1000));
    // Turned, the page counts as 800 x 600: the ratios are 1000 / 800 = 1.25 and 1200 / 600 = 2,
    // and 1.25 gives 1000 x 750.
    EXPECT_EQ(PrintLayout::Fit({600, 800}, 1000, 1200, true), QSize(1000, 750));
    EXPECT_EQ(PrintLayout::Fit({612, 800}, 1000, 1000, false), QSize(765, 1000)); // 612 x 1.25 = 765
    EXPECT_EQ(PrintLayout::Fit({613, 800}, 1000, 1000, false), QSize(766, 1000)); // 766.25, floored
}

} // namespace
