// Which link or page object a press takes: links before objects, the last of overlapping links, the
// smallest text or picture object within its margin, never a path, shading or form.

#include "app/Content/ContentHits.h"
#include "tests/engine/EngineTestFiles.h"

#include <gtest/gtest.h>

using namespace lumivelle::content;
using quorin::pdfengine::PdfContentObject;
using quorin::pdfengine::PdfLinkInfo;

namespace {

// The edges come in the order left, bottom, right, top, in PDF points with y upwards.
PdfContentObject Object(int index, const char *kind, double left, double bottom, double right, double top)
{
    return PdfContentObject {
        .Index = index, .Kind = QString::fromLatin1(kind), .Left = left, .Bottom = bottom, .Right = right, .Top = top};
}

PdfLinkInfo Link(int annot, double left, double bottom, double right, double top)
{
    return PdfLinkInfo {.AnnotIndex = annot, .Left = left, .Bottom = bottom, .Right = right, .Top = top};
}

// Expected is the object's Index, with -1 standing for an empty result.
struct ObjectCase {
    const char *Name;
    double X;
    double Y;
    int Expected; // -1: nothing
};

// The boxes are laid out so that each case leaves one rule to decide: kind, area, list order or
// margin.
TEST(ContentHitsTest, TheSmallestTextOrPictureWithinTwoPointsWins)
{
    const std::vector<PdfContentObject> objects {
        Object(0, "path", 0, 0, 612, 792), // a page-sized background is never chosen
        Object(1, "image", 100, 100, 300, 300),
        Object(2, "image", 150, 150, 200, 200), // inside 1
        Object(3, "text", 400, 400, 500, 420),
        Object(4, "text", 400, 400, 500, 420), // the same box: the first listed stays
        Object(5, "shading", 50, 600, 90, 640),
        Object(6, "form", 50, 600, 90, 640),
    };
    // At (170, 170) both pictures hold the point, and the area of 2500 beats 40000. At x = 501.5
    // the text's right edge of 500 is 1.5 away, within the margin; at 502.5 it is 2.5 away and the
    // press misses.
    const ObjectCase cases[] = {
        {"NestedPictureTakesTheSmallerOne", 170, 170, 2},
        {"OuterPictureOutsideTheInnerOne", 120, 120, 1},
        {"EqualAreasKeepTheFirstListed", 450, 410, 3},
        {"OnePointFiveOutsideStillHits", 501.5, 410, 3},
        {"TwoPointFiveOutsideMisses", 502.5, 410, -1},
        {"BelowWithinTheMargin", 450, 398.5, 3},
        {"OnlyAPathShadingAndFormThere", 70, 620, -1},
    };
    for (const ObjectCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<PdfContentObject> hit = ContentHits::ObjectAt(objects, c.X, c.Y);
        EXPECT_EQ(hit ? hit->Index : -1, c.Expected);
    }
}

// Objects with equal boxes give the first listed, links the last, so the two searches must not
// share one tie rule.
TEST(ContentHitsTest, TheLastLinkHoldingThePointWinsEdgesIncluded)
{
    // The second link has annotation index 3 at list position 1, so a result that returned the
    // position would be noticed. The links overlap from (150, 120) to (200, 150).
    const std::vector<PdfLinkInfo> links {Link(0, 100, 100, 200, 150), Link(3, 150, 120, 250, 170)};
    EXPECT_EQ(ContentHits::LinkAt(links, 120, 110)->AnnotIndex, 0);
    EXPECT_EQ(ContentHits::LinkAt(links, 175, 130)->AnnotIndex, 3) << "overlapping links give the last listed";
    EXPECT_EQ(ContentHits::LinkAt(links, 250, 170)->AnnotIndex, 3) << "the corner belongs to the link";
    EXPECT_FALSE(ContentHits::LinkAt(links, 250.5, 170).has_value()) << "links have no margin";
    // An empty list gives an empty result.
    EXPECT_FALSE(ContentHits::LinkAt({}, 0, 0).has_value());
}

} // namespace
