/*
 * Checks the conversion from display coordinates, with the origin at the lower left of the page as
 * shown, to page space at each quarter turn. It also compares that conversion with
 * PdfPageGeometry's own and checks which texts can be stamped.
 */
#include "engine/edits/PdfEditGeometry.h"

#include <gtest/gtest.h>

using namespace quorin::pdfengine;

TEST(PdfEditGeometryTest, MapsDisplayCornersOntoTheQuarterTurnedBox)
{
    // 100 wide and 200 high with its origin away from zero, so swapped sides or a forgotten offset
    // show up.
    const PdfRect box{10, 20, 110, 220};
    struct Case {
        const char *Name;
        int Turns;
        PdfPoint Origin;      // display (0, 0)
        PdfPoint FarCorner;   // display (width, height) as displayed
    };
    // After one clockwise quarter turn the lower left corner on display is the box's lower right,
    // (110, 20). C++ remainders keep their sign, so -3 % 4 stays -3 and counts as upright, while 5
    // % 4 is 1.
    const Case cases[] = {
        {"Upright", 0, {10, 20}, {110, 220}},
        {"QuarterTurn", 1, {110, 20}, {10, 220}},
        {"HalfTurn", 2, {110, 220}, {10, 20}},
        {"ThreeQuarterTurns", 3, {10, 220}, {110, 20}},
        {"NegativeRemainderIsUpright", -3, {10, 20}, {110, 220}},
        {"FiveIsOne", 5, {110, 20}, {10, 220}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfMatrix m = PdfEditGeometry::DisplayToPage(box, c.Turns);
        // The far corner as displayed: a negative remainder shows the box upright.
        const PdfPageSize display = PdfEditGeometry::DisplaySize(box, c.Turns % 4 < 0 ? 0 : c.Turns);
        EXPECT_EQ(PdfEditGeometry::Map(m, 0, 0), c.Origin);
        EXPECT_EQ(PdfEditGeometry::Map(m, display.Width, display.Height), c.FarCorner);
    }
    EXPECT_EQ(PdfEditGeometry::Map(PdfEditGeometry::DisplayToPage(box, 1), 200, 100), (PdfPoint{10, 220}));
    // The half turn sends (0, 0) to (110, 220) and (30, 40) to (80, 180); the result must be put
    // back in order, left before right and bottom before top.
    EXPECT_EQ(PdfEditGeometry::MapRect(PdfEditGeometry::DisplayToPage(box, 2), 0, 0, 30, 40),
              (PdfRect{80, 180, 110, 220}));
}

TEST(PdfEditGeometryTest, AgreesWithThePageGeometryOfTheApplication)
{
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        // The same box in two forms: origin (5, 7) with size 300 x 500 here, and edges up to 305
        // and 507 below.
        const PdfPageGeometry geometry{turns, 5, 7, 300, 500};
        const PdfMatrix m = PdfEditGeometry::DisplayToPage(PdfRect{5, 7, 305, 507}, turns);
        for (const PdfPoint &p : {PdfPoint{0, 0}, PdfPoint{12.5, 40}, PdfPoint{299, 1}}) {
            EXPECT_EQ(PdfEditGeometry::Map(m, p.X, p.Y), geometry.ToPage(p.X, p.Y));
        }
    }
}

TEST(PdfEditGeometryTest, StampableTextIsWhatTheStandardFontsShow)
{
    struct Case {
        const char *Name;
        QString Text;
        bool Stampable;
    };
    // The euro sign, dash, quotes and trademark lie outside Latin-1 but inside WinAnsi. U+0085 is
    // a control character although the WinAnsi byte 0x85 is an ellipsis, so code points must not
    // be taken for bytes.
    const Case cases[] = {
        {"Empty", QString(), true},
        {"LatinWithEuroAndDash", QStringLiteral("Caf\u00E9 \u2013 10 \u20AC"), true},
        {"WinAnsiQuotesAndTrademark", QStringLiteral("\u201CA\u201D \u2122 \u0178"), true},
        {"Greek", QStringLiteral("\u03A9mega"), false},
        {"Cyrillic", QStringLiteral("\u0416"), false},
        {"LineFeed", QStringLiteral("a\nb"), false},
        {"Delete", QStringLiteral("\u007F"), false},
        {"C1Control", QStringLiteral("\u0085"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PdfEditGeometry::IsStampable(c.Text), c.Stampable);
    }
}
