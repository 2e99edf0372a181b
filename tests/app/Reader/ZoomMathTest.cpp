/*
 * Checks the reader's zoom arithmetic with tables of plain numbers: the next step up or down from
 * a zoom, and the zoom that fits a page or its width into the viewport.
 */
#include "app/Reader/ZoomMath.h"

#include <gtest/gtest.h>

namespace ZoomMath = lumivelle::reader::ZoomMath;
using lumivelle::reader::FitMode;

namespace {

TEST(ZoomMathTest, StepsToTheNextZoomStepCountingNearbyZoomsAsTheStep)
{
    struct Case {
        const char *Name;
        double Zoom;
        double In;
        double Out;
    };
    // A zoom very near a step counts as on it: 0.996 steps in to 1.1, not to 1. The ends hold, and
    // 9 goes to 8 both ways.
    const Case cases[] {
        {"JustBelowOne", 0.996, 1.1, 0.9},
        {"OnOne", 1, 1.1, 0.9},
        {"BetweenSteps", 1.3, 1.5, 1.25},
        {"Largest", 8, 8, 6},
        {"Smallest", 0.1, 0.25, 0.1},
        {"BeyondTheSteps", 9, 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ZoomMath::StepIn(c.Zoom), c.In);
        EXPECT_EQ(ZoomMath::StepOut(c.Zoom), c.Out);
    }
}

// Fit sizes of portrait and landscape pages: the page's displayed width (or whole page) fills the
// viewport less the side padding of 24 DIP and 1 DIP each side, or the top padding of 18 DIP.
TEST(ZoomMathTest, FitsTheWidthOrTheWholePageOfPortraitAndLandscapePages)
{
    struct Case {
        const char *Name;
        FitMode Mode;
        double ViewportWidth;
        double ViewportHeight;
        double Widest;
        double PageWidth;
        double PageHeight;
        double Zoom;
    };
    // Page sizes are in points of 96/72 DIP, so 612 becomes 816 and 792 becomes 1056. A width of
    // 1000 leaves 1000 - 2 * 25 = 950, a height of 700 leaves 700 - 2 * 18 = 664. Page mode takes
    // the smaller ratio, for the portrait page 664 / 1056 rather than 950 / 816.
    const Case cases[] {
        {"PortraitWidth", FitMode::Width, 1000, 700, 612, 612, 792, 950.0 / 816},
        {"LandscapeWidth", FitMode::Width, 1000, 700, 792, 792, 612, 950.0 / 1056},
        {"WidestPageDecidesTheWidth", FitMode::Width, 1000, 700, 792, 612, 792, 950.0 / 1056},
        {"PortraitPageIsHeightBound", FitMode::Page, 1000, 700, 612, 612, 792, 664.0 / 1056},
        {"LandscapePageIsWidthBound", FitMode::Page, 1000, 1200, 792, 792, 612, 950.0 / 1056},
        {"LandscapePageInAFlatViewport", FitMode::Page, 1400, 500, 792, 792, 612, 464.0 / 816},
        {"UnknownViewportKeepsTheZoom", FitMode::Width, 0, 0, 612, 612, 792, 1.75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ZoomMath::FitInput input {c.ViewportWidth, c.ViewportHeight, c.Widest, c.PageWidth, c.PageHeight};
        // 1.75 is the zoom to keep, returned when the viewport has no size.
        EXPECT_NEAR(ZoomMath::FitZoom(c.Mode, input, 1.75), c.Zoom, 1e-12);
    }
}

} // namespace
