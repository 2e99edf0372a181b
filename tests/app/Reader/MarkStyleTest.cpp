/*
 * Checks the style that new marks are drawn with: indexes into fixed palettes of colours,
 * highlight colours and widths, and a filled flag. The getters turn the indexes into values.
 * ApplyTo writes those values to a mark and LoadFrom takes the choices back from one, each limited
 * to what the mark's kind uses. Setters signal only a real change.
 */
#include "app/Reader/MarkStyle.h"

#include "engine/marks/PdfMark.h"
#include "tests/ui/SignalCounter.h"

#include <gtest/gtest.h>

using lumivelle::reader::MarkStyle;
using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;
using vellix::testing::SignalCounter;

namespace {

// Fills the members with values that differ from what the style writes in these tests, so a member
// that ApplyTo leaves alone can be told from one it sets.
PdfMark Mark(PdfMarkKind kind)
{
    PdfMark mark;
    mark.Kind = kind;
    mark.Color = 0xFF010203;
    mark.Fill = 0xFF040506;
    mark.Width = 0.5;
    return mark;
}

TEST(MarkStyleTest, StartsRedYellowTwoPointsUnfilled)
{
    const MarkStyle style;
    EXPECT_EQ(style.Color(), 0xFFE53935u);
    EXPECT_EQ(style.HighlightColor(), 0xFFFFEB3Bu);
    EXPECT_EQ(style.Width(), 2.0);
    EXPECT_EQ(style.Fill(), 0u);
    EXPECT_EQ(style.ColorBrush(), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(style.ColorSwatches().size(), 6);
    EXPECT_EQ(style.HighlightSwatches().at(2), QColor(0x9A, 0xD0, 0xFF));
}

TEST(MarkStyleTest, IndexesOutsideThePalettesReadAsTheNearestEnd)
{
    MarkStyle style;
    // Setters accept an index outside the palette without failing; the value is read from the
    // first or last entry. Here -3 gives the first colour, and width index 4 gives the last width,
    // 8.
    style.SetColorIndex(-3);
    style.SetHighlightIndex(99);
    style.SetWidthIndex(4);
    EXPECT_EQ(style.Color(), 0xFFE53935u);
    EXPECT_EQ(style.HighlightColor(), 0xFFFFC97Au);
    EXPECT_EQ(style.Width(), 8.0);
    // There are six colours, so 6 is the first index past the end.
    style.SetColorIndex(6);
    EXPECT_EQ(style.Color(), 0xFF212121u);
}

TEST(MarkStyleTest, TintsEachPaletteColourTowardsWhite)
{
    // A tint keeps a quarter of each channel's distance from white and drops the fraction. For
    // 0xFF1E88E5, red 0x1E is 30, and 255 - 225 / 4 = 198.75 becomes 198, or 0xC6. Alpha stays
    // opaque.
    const quint32 expected[] {0xFFF8CDCC, 0xFFFEE2BF, 0xFFD0E7D1, 0xFFC6E1F8, 0xFFE2C8E9, 0xFFC7C7C7};
    for (std::size_t i = 0; i < MarkStyle::Colors.size(); ++i) {
        EXPECT_EQ(MarkStyle::Tint(MarkStyle::Colors[i]), expected[i]) << i;
    }
    MarkStyle style;
    style.SetColorIndex(3);
    style.SetFilled(true);
    // The fill is not a choice of its own: it is the tint of the current colour, here index 3.
    EXPECT_EQ(style.Fill(), 0xFFC6E1F8u);
}

TEST(MarkStyleTest, WritesOnlyTheMembersThatEachKindDrawsWith)
{
    MarkStyle style;
    style.SetColorIndex(3);
    style.SetHighlightIndex(1);
    style.SetWidthIndex(2);
    struct Case {
        const char *Name;
        PdfMarkKind Kind;
        quint32 Color;
        double Width;
        quint32 Fill;
    };
    // Values such as 0.5 and 0xFF040506 come from Mark and show that a member was left alone.
    // Unfilled shapes differ: their fill is overwritten with 0, so an earlier fill is removed. The
    // last four kinds are not changed at all.
    const Case cases[] {
        {"Note", PdfMarkKind::Note, 0xFF1E88E5, 0.5, 0xFF040506},
        {"Underline", PdfMarkKind::Underline, 0xFF1E88E5, 0.5, 0xFF040506},
        {"StrikeOut", PdfMarkKind::StrikeOut, 0xFF1E88E5, 0.5, 0xFF040506},
        {"Highlight", PdfMarkKind::Highlight, 0xFFA5F3A5, 0.5, 0xFF040506},
        {"Ink", PdfMarkKind::Ink, 0xFF1E88E5, 4, 0xFF040506},
        {"Line", PdfMarkKind::Line, 0xFF1E88E5, 4, 0xFF040506},
        {"Arrow", PdfMarkKind::Arrow, 0xFF1E88E5, 4, 0xFF040506},
        {"UnfilledRectangle", PdfMarkKind::Rectangle, 0xFF1E88E5, 4, 0},
        {"UnfilledEllipse", PdfMarkKind::Ellipse, 0xFF1E88E5, 4, 0},
        {"TextBox", PdfMarkKind::TextBox, 0xFF010203, 0.5, 0xFF040506},
        {"Image", PdfMarkKind::Image, 0xFF010203, 0.5, 0xFF040506},
        {"Other", PdfMarkKind::Other, 0xFF010203, 0.5, 0xFF040506},
        {"Redact", PdfMarkKind::Redact, 0xFF010203, 0.5, 0xFF040506},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PdfMark mark = Mark(c.Kind);
        style.ApplyTo(mark);
        EXPECT_EQ(mark.Color, c.Color);
        EXPECT_EQ(mark.Width, c.Width);
        EXPECT_EQ(mark.Fill, c.Fill);
    }
    style.SetFilled(true);
    PdfMark filled = Mark(PdfMarkKind::Ellipse);
    style.ApplyTo(filled);
    EXPECT_EQ(filled.Fill, 0xFFC6E1F8u);
}

TEST(MarkStyleTest, LoadsTheStyleOfASelectedMarkWherethePalettesHoldIt)
{
    // A highlight changes only the highlight index. For the other kinds here, a colour or width
    // with no match keeps the old index: width 2.005 is near enough to 2 for index 1, but 3
    // matches nothing. Filled follows the alpha byte alone, so 0x01000000 counts as filled and
    // 0x00FFFFFF does not.
    struct Case {
        const char *Name;
        PdfMarkKind Kind;
        quint32 Color;
        double Width;
        quint32 Fill;
        int ColorIndex;
        int HighlightIndex;
        int WidthIndex;
        bool Filled;
    };
    // The style starts at colour 4, highlight 3, width 3, filled, so that every unchanged choice shows.
    const Case cases[] {
        {"HighlightInPalette", PdfMarkKind::Highlight, 0xFF9AD0FF, 1, 0, 4, 2, 3, true},
        {"HighlightNotInPalette", PdfMarkKind::Highlight, 0xFF123456, 1, 0, 4, 3, 3, true},
        {"LineNearTwoPoints", PdfMarkKind::Line, 0xFF43A047, 2.005, 0, 2, 3, 1, false},
        {"LineOfThreePoints", PdfMarkKind::Line, 0xFF43A047, 3, 0, 2, 3, 3, false},
        {"ForeignColour", PdfMarkKind::Ink, 0xFF123456, 1, 0, 4, 3, 0, false},
        {"FilledShape", PdfMarkKind::Rectangle, 0xFFE53935, 8, 0x01000000, 0, 3, 3, true},
        {"TransparentFillWithColourBytes", PdfMarkKind::Ellipse, 0xFFE53935, 8, 0x00FFFFFF, 0, 3, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh style for each case, so that no choice carries over from the case before.
        MarkStyle style;
        style.SetColorIndex(4);
        style.SetHighlightIndex(3);
        style.SetWidthIndex(3);
        style.SetFilled(true);
        PdfMark mark = Mark(c.Kind);
        mark.Color = c.Color;
        mark.Width = c.Width;
        mark.Fill = c.Fill;
        style.LoadFrom(mark);
        EXPECT_EQ(style.ColorIndex(), c.ColorIndex);
        EXPECT_EQ(style.HighlightIndex(), c.HighlightIndex);
        EXPECT_EQ(style.WidthIndex(), c.WidthIndex);
        EXPECT_EQ(style.Filled(), c.Filled);
    }
}

TEST(MarkStyleTest, AnnouncesAChoiceOnlyWhenItChanges)
{
    MarkStyle style;
    const SignalCounter color(&style, &MarkStyle::ColorIndexChanged);
    const SignalCounter filled(&style, &MarkStyle::FilledChanged);
    // Index 0 and unfilled are the starting values, so setting them again must stay silent.
    style.SetColorIndex(0);
    style.SetFilled(false);
    EXPECT_EQ(color.count(), 0);
    EXPECT_EQ(filled.count(), 0);
    style.SetColorIndex(2);
    style.SetFilled(true);
    EXPECT_EQ(color.count(), 1);
    EXPECT_EQ(filled.count(), 1);
}

} // namespace
