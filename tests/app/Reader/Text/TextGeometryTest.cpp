/*
 * Checks the geometry that turns a page's characters and their boxes into carets, words, lines,
 * rectangles and character indexes. The pages are built by hand in PDF points, with y growing
 * upwards, so the expected numbers can be worked out on paper. Text and Boxes run in parallel, one
 * box per character, and spans are half-open: the end is the index after the last character.
 */
#include "app/Reader/Text/TextGeometry.h"

#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageText.h"

#include <gtest/gtest.h>

using lumivelle::reader::TextSpan;
using quorin::pdfengine::PdfPageText;
using quorin::pdfengine::PdfPoint;
using quorin::pdfengine::PdfRect;
namespace TextGeometry = lumivelle::reader::TextGeometry;

namespace {

// One line of 10-point-wide characters from x = 100, baseline 700, 12 points high; a line feed gets no box.
PdfPageText Line(const QString &text)
{
    PdfPageText page {text, {}};
    double x = 100;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            // The empty box keeps Boxes as long as the text; without it each later character would
            // be paired with the box of its neighbour.
            page.Boxes.push_back(PdfRect {});
            continue;
        }
        page.Boxes.push_back(PdfRect {x, 700, x + 10, 712});
        x += 10;
    }
    return page;
}

TEST(TextGeometryTest, AStrictCaretNeedsThePressNearText)
{
    const PdfPageText text = Line(QStringLiteral("abc"));
    struct Case {
        const char *Name;
        PdfPoint Point;
        bool Strict;
        int Caret;
    };
    // A caret counts the characters before it, so "abc" has carets 0 to 3. The box of b runs from
    // 110 to 120: 112 lies left of its middle and gives 1, 118 lies right of it and gives 2.
    const std::vector<Case> cases {
        {"ThirtyPointsLeftIsNotOnText", {70, 705}, true, -1},
        {"TwentyPointsLeftIsBeforeTheFirst", {80, 705}, true, 0},
        {"LeftHalfIsBefore", {112, 705}, true, 1},
        {"RightHalfIsAfter", {118, 705}, true, 2},
        {"FarAwayWithoutStrictFindsTheNearest", {500, 100}, false, 3},
        {"FarAwayStrictFindsNothing", {500, 100}, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TextGeometry::CaretAt(text, c.Point, c.Strict), c.Caret);
    }
    // Without characters there is no nearest one, so even the lenient search gives -1.
    EXPECT_EQ(TextGeometry::CaretAt(PdfPageText {}, {100, 700}, false), -1);
}

TEST(TextGeometryTest, WordsKeepApostrophesAndASpaceIsItsOwnWord)
{
    const QString text = QStringLiteral("we can't stop");
    EXPECT_EQ(TextGeometry::WordAt(text, 5), (TextSpan {3, 8}));
    EXPECT_EQ(TextGeometry::WordAt(text, 2), (TextSpan {2, 3}));
    EXPECT_EQ(TextGeometry::WordAt(QStringLiteral("l\u2019\u00E9t\u00E9"), 0), (TextSpan {0, 5}));
    // An index past the 13 characters gives the empty span, not the last word.
    EXPECT_EQ(TextGeometry::WordAt(text, 40), (TextSpan {}));
}

TEST(TextGeometryTest, ALineEndsAtItsBreaks)
{
    const QString text = QStringLiteral("first\r\nsecond\nthird");
    EXPECT_EQ(TextGeometry::LineAt(text, 9), (TextSpan {7, 13}));
    EXPECT_EQ(TextGeometry::LineAt(text, 5), (TextSpan {0, 5})); // the break selects the text before it
    EXPECT_EQ(TextGeometry::LineAt(text, 16), (TextSpan {14, 19}));
}

TEST(TextGeometryTest, BoxesMergeIntoOneRectangleWhenTheyOverlapByMoreThanHalf)
{
    struct Case {
        const char *Name;
        double SecondBottom; // the first box spans 700 .. 710
        std::size_t Rectangles;
    };
    // With its bottom at 704 the second box shares 6 of 10 points with the first and joins it; at
    // 706 it shares 4 and starts a rectangle of its own.
    const std::vector<Case> cases {{"SixtyPercent", 704, 1}, {"FortyPercent", 706, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const PdfPageText text {QStringLiteral("ab\nc"),
            {PdfRect {100, 700, 110, 710}, PdfRect {110, c.SecondBottom, 120, c.SecondBottom + 10}, PdfRect {},
                PdfRect {100, 650, 110, 660}}};
        const auto rects = TextGeometry::LineRects(text, 0, 2);
        EXPECT_EQ(rects.size(), c.Rectangles);
        // The longer range adds the line feed, whose empty box yields no rectangle, and c, which
        // lies 40 points lower and yields one.
        EXPECT_EQ(TextGeometry::LineRects(text, 0, 4).size(), c.Rectangles + 1);
    }
    EXPECT_EQ(TextGeometry::LineRects(Line(QStringLiteral("abc")), 0, 3).front(), (PdfRect {100, 700, 130, 712}));
}

TEST(TextGeometryTest, TheCharacterUnderThePointOrTheNearestOnTheLine)
{
    const PdfPageText text = Line(QStringLiteral("abc"));
    EXPECT_EQ(TextGeometry::CharAt(text, {115, 705}), 1);
    EXPECT_EQ(TextGeometry::CharAt(text, {135, 705}), 2); // after the last character: the last one
    EXPECT_EQ(TextGeometry::CharAt(text, {100, 300}), -1);
}

} // namespace
