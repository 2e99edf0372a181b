/*
 * Converts between the page as shown and the page's own space, and tells which text the standard
 * fonts can show. An edit takes the display size from the visible box and turns, works out its
 * rectangle there, then sends it through DisplayToPage and MapRect; both steps must get the same
 * box and turns. Nothing here keeps state.
 */
#include "engine/edits/PdfEditGeometry.h"

#include <algorithm>
#include <array>

namespace quorin::pdfengine::PdfEditGeometry {

namespace {

// The printable part of WinAnsi's 0x80-0x9F row, which the standard fonts can show beyond Latin-1.
constexpr std::array<char16_t, 27> winAnsiExtras = {
    u'\u20AC', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021', u'\u02C6', u'\u2030',
    u'\u0160', u'\u2039', u'\u0152', u'\u017D', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022',
    u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u017E', u'\u0178',
};

// Judges one UTF-16 unit. Surrogates lie in none of the ranges, so characters outside the basic
// plane are refused.
bool IsStampableUnit(char16_t unit) noexcept
{
    if ((unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA0 && unit <= 0xFF)) {
        return true;
    }
    return std::find(winAnsiExtras.begin(), winAnsiExtras.end(), unit) != winAnsiExtras.end();
}

} // namespace

int NormalizeTurns(int rotation) noexcept
{
    // The remainder keeps the sign in C++: -1 gives -1, then 3. The second reduction brings
    // non-negative input back: 2 gives 6, then 2.
    return ((rotation % 4) + 4) % 4;
}

PdfPageSize DisplaySize(const PdfRect &box, int turns) noexcept
{
    const double width = box.Right - box.Left;
    const double height = box.Top - box.Bottom;
    return NormalizeTurns(turns) % 2 == 0 ? PdfPageSize{width, height} : PdfPageSize{height, width};
}

PdfMatrix DisplayToPage(const PdfRect &box, int turns) noexcept
{
    const auto l = static_cast<float>(box.Left);
    const auto b = static_cast<float>(box.Bottom);
    const auto r = static_cast<float>(box.Right);
    const auto t = static_cast<float>(box.Top);
    switch (turns % 4) {
    case 1:
        // For a 612 by 792 box at the origin, display (0, 0) maps to (612, 0): a clockwise turn
        // brings the page's lower-right corner to the lower left.
        return PdfMatrix{.A = 0, .B = 1, .C = -1, .D = 0, .E = r, .F = b};
    case 2:
        return PdfMatrix{.A = -1, .B = 0, .C = 0, .D = -1, .E = r, .F = t};
    case 3:
        return PdfMatrix{.A = 0, .B = -1, .C = 1, .D = 0, .E = l, .F = t};
    default:
        return PdfMatrix{.A = 1, .B = 0, .C = 0, .D = 1, .E = l, .F = b};
    }
}

PdfPoint Map(const PdfMatrix &m, double x, double y) noexcept
{
    return PdfPoint{double(m.A) * x + double(m.C) * y + double(m.E), double(m.B) * x + double(m.D) * y + double(m.F)};
}

PdfRect MapRect(const PdfMatrix &m, double l, double b, double r, double t) noexcept
{
    // A turn can swap which corner is lower or further left, so the minimum and maximum restore
    // the order.
    const PdfPoint first = Map(m, l, b);
    const PdfPoint second = Map(m, r, t);
    return PdfRect{std::min(first.X, second.X), std::min(first.Y, second.Y), std::max(first.X, second.X),
                   std::max(first.Y, second.Y)};
}

bool IsStampable(const QString &text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return IsStampableUnit(unit.unicode()); });
}

} // namespace quorin::pdfengine::PdfEditGeometry
