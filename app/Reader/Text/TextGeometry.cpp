/*
 * Maps points and character indexes of a page's text to carets, words, lines and rectangles.
 * Everything is computed from the arguments, with no stored state, so the functions can be called
 * in any order. A pointer position goes through CaretAt or CharAt to an index, WordAt and LineAt
 * widen an index to a span, and LineRects turns a span back into rectangles to draw. Text and
 * Boxes are read as parallel: index i means the same character in both.
 */
#include "app/Reader/Text/TextGeometry.h"

#include "engine/PdfPageGeometry.h"
#include "engine/PdfPageText.h"

#include <algorithm>
#include <limits>

namespace lumivelle::reader::TextGeometry {

using quorin::pdfengine::PdfPageText;
using quorin::pdfengine::PdfPoint;
using quorin::pdfengine::PdfRect;

namespace {

bool IsBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool HasWidth(const PdfRect &box)
{
    return box.Right - box.Left > 0;
}

} // namespace

int CaretAt(const PdfPageText &text, PdfPoint point, bool strict)
{
    int best = -1;
    double bestScore = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < text.Boxes.size(); ++i) {
        const PdfRect &box = text.Boxes[i];
        if (!HasWidth(box)) {
            continue;
        }
        // Both distances are 0 inside the box. Weighting the vertical one by 4 keeps the caret on
        // the pointer's own line: a character 10 points to the side scores 10 and beats one 3
        // points above, which scores 12.
        const double dx = point.X < box.Left ? box.Left - point.X : point.X > box.Right ? point.X - box.Right : 0;
        const double dy = point.Y < box.Bottom ? box.Bottom - point.Y : point.Y > box.Top ? point.Y - box.Top : 0;
        const double score = dx + 4 * dy;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    if (best < 0 || (strict && bestScore > StrictCaretScore)) {
        return -1;
    }
    const PdfRect &box = text.Boxes[static_cast<std::size_t>(best)];
    // The result can be one past the last character, so it is a position between characters and
    // not always a valid index.
    return point.X > (box.Left + box.Right) / 2 ? best + 1 : best;
}

int CharAt(const PdfPageText &text, PdfPoint point)
{
    constexpr double tolerance = 1;
    // The first match in text order wins where the tolerances overlap: with boxes from 10 to 15
    // and 15 to 20, x = 15.5 gives the first.
    for (std::size_t i = 0; i < text.Boxes.size(); ++i) {
        const PdfRect &box = text.Boxes[i];
        if (HasWidth(box) && point.X >= box.Left - tolerance && point.X <= box.Right + tolerance
            && point.Y >= box.Bottom - tolerance && point.Y <= box.Top + tolerance) {
            return static_cast<int>(i);
        }
    }
    const int caret = CaretAt(text, point, true);
    if (caret < 0 || text.Text.isEmpty()) {
        return -1;
    }
    return std::min(caret, static_cast<int>(text.Text.size()) - 1);
}

bool IsWordChar(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
        return true;
    default:
        break;
    }
    const char16_t u = c.unicode();
    return u == u'\'' || u == u'_' || u == u'\u200C' || u == u'\u200D' || u == u'\u2019';
}

TextSpan WordAt(const QString &text, int index)
{
    if (index < 0 || index >= text.size()) {
        return {};
    }
    if (!IsWordChar(text.at(index))) {
        return {index, index + 1};
    }
    int start = index;
    while (start > 0 && IsWordChar(text.at(start - 1))) {
        --start;
    }
    int end = index + 1;
    while (end < text.size() && IsWordChar(text.at(end))) {
        ++end;
    }
    return {start, end};
}

TextSpan LineAt(const QString &text, int index)
{
    if (index < 0 || index >= text.size()) {
        return {};
    }
    int start = index;
    while (start > 0 && !IsBreak(text.at(start - 1))) {
        --start;
    }
    // Starts at index itself, so an index on a line break yields the line before it: index 2 of
    // "ab\ncd" gives [0, 2).
    int end = index;
    while (end < text.size() && !IsBreak(text.at(end))) {
        ++end;
    }
    return {start, end};
}

bool SameLine(const PdfRect &a, const PdfRect &b)
{
    // Negative when the boxes lie apart vertically, which then fails the test below. Heights of 10
    // and 4 need an overlap above 2.
    const double overlap = std::min(a.Top, b.Top) - std::max(a.Bottom, b.Bottom);
    return overlap > std::min(a.Top - a.Bottom, b.Top - b.Bottom) / 2;
}

std::vector<PdfRect> LineRects(const PdfPageText &text, int start, int end)
{
    std::vector<PdfRect> rects;
    const int last = std::min(end, static_cast<int>(text.Boxes.size()));
    for (int i = std::max(0, start); i < last; ++i) {
        const PdfRect &box = text.Boxes[static_cast<std::size_t>(i)];
        if (!HasWidth(box)) {
            continue;
        }
        // Only the latest rectangle is compared, so text that returns to an earlier line later on
        // starts a new rectangle.
        if (!rects.empty() && SameLine(rects.back(), box)) {
            PdfRect &line = rects.back();
            line = PdfRect {std::min(line.Left, box.Left), std::min(line.Bottom, box.Bottom),
                std::max(line.Right, box.Right), std::max(line.Top, box.Top)};
        } else {
            rects.push_back(box);
        }
    }
    return rects;
}

} // namespace lumivelle::reader::TextGeometry
