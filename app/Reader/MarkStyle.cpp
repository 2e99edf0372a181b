/*
 * Holds the chosen style as palette positions and turns them into colours and widths when asked.
 * The setters store an index as given and signal only when it changes; the getters clamp it.
 * ApplyTo copies the style into a mark according to its kind, and LoadFrom goes the other way
 * through the same setters, so that loading a mark also signals what changed.
 */
#include "app/Reader/MarkStyle.h"

#include "engine/marks/PdfMark.h"

#include <algorithm>
#include <cmath>

namespace lumivelle::reader {

using quorin::pdfengine::PdfMark;
using quorin::pdfengine::PdfMarkKind;

namespace {

// Clamps the index to the palette: of the four widths, -1 gives 1 point and 9 gives 8 points. An
// empty palette would leave no valid range.
template<typename T, std::size_t N>
T Clamped(const std::array<T, N> &palette, int index)
{
    return palette[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))];
}

template<std::size_t N>
QList<QColor> Swatches(const std::array<quint32, N> &palette)
{
    QList<QColor> swatches;
    for (const quint32 argb : palette) {
        swatches.append(MarkStyle::Brush(argb));
    }
    return swatches;
}

template<typename T, std::size_t N, typename Match>
int IndexIn(const std::array<T, N> &palette, Match match)
{
    const auto found = std::find_if(palette.begin(), palette.end(), match);
    return found == palette.end() ? -1 : static_cast<int>(found - palette.begin());
}

} // namespace

MarkStyle::MarkStyle(QObject *parent)
    : QObject(parent)
{ }

void MarkStyle::SetColorIndex(int value)
{
    // Compares stored indexes, not colours: going from 6 to 7 signals although both read as the
    // last colour.
    if (m_colorIndex == value) {
        return;
    }
    m_colorIndex = value;
    Q_EMIT ColorIndexChanged();
}

void MarkStyle::SetHighlightIndex(int value)
{
    if (m_highlightIndex == value) {
        return;
    }
    m_highlightIndex = value;
    Q_EMIT HighlightIndexChanged();
}

void MarkStyle::SetWidthIndex(int value)
{
    if (m_widthIndex == value) {
        return;
    }
    m_widthIndex = value;
    Q_EMIT WidthIndexChanged();
}

void MarkStyle::SetFilled(bool value)
{
    if (m_filled == value) {
        return;
    }
    m_filled = value;
    Q_EMIT FilledChanged();
}

quint32 MarkStyle::Color() const
{
    return Clamped(Colors, m_colorIndex);
}

quint32 MarkStyle::HighlightColor() const
{
    return Clamped(HighlightColors, m_highlightIndex);
}

double MarkStyle::Width() const
{
    return Clamped(Widths, m_widthIndex);
}

quint32 MarkStyle::Fill() const
{
    return m_filled ? Tint(Color()) : 0;
}

QList<QColor> MarkStyle::ColorSwatches()
{
    return Swatches(Colors);
}

QList<QColor> MarkStyle::HighlightSwatches()
{
    return Swatches(HighlightColors);
}

QList<double> MarkStyle::WidthList()
{
    return {Widths.begin(), Widths.end()};
}

void MarkStyle::ApplyTo(PdfMark &mark) const
{
    switch (mark.Kind) {
    case PdfMarkKind::Note:
    case PdfMarkKind::Underline:
    case PdfMarkKind::StrikeOut:
        mark.Color = Color();
        break;
    case PdfMarkKind::Highlight:
        mark.Color = HighlightColor();
        break;
    // Shapes take their fill here, then fall through for the outline colour and width they share
    // with strokes.
    case PdfMarkKind::Rectangle:
    case PdfMarkKind::Ellipse:
        mark.Fill = Fill();
        [[fallthrough]];
    case PdfMarkKind::Ink:
    case PdfMarkKind::Line:
    case PdfMarkKind::Arrow:
        mark.Color = Color();
        mark.Width = Width();
        break;
    case PdfMarkKind::TextBox:
    case PdfMarkKind::Image:
    case PdfMarkKind::Other:
    case PdfMarkKind::Redact:
        break;
    }
}

void MarkStyle::LoadFrom(const PdfMark &mark)
{
    if (mark.Kind == PdfMarkKind::Highlight) {
        const int highlight = IndexIn(HighlightColors, [&](quint32 argb) { return argb == mark.Color; });
        if (highlight >= 0) {
            SetHighlightIndex(highlight);
        }
        return;
    }
    const int color = IndexIn(Colors, [&](quint32 argb) { return argb == mark.Color; });
    if (color >= 0) {
        SetColorIndex(color);
    }
    // The tolerance absorbs rounding: 2.004 selects 2 points, while 3 matches nothing.
    const int width = IndexIn(Widths, [&](double points) { return std::abs(points - mark.Width) <= 0.01; });
    if (width >= 0) {
        SetWidthIndex(width);
    }
    // Only the alpha byte counts, so a fill of any colour that is not fully transparent turns
    // filling on.
    SetFilled((mark.Fill >> 24) != 0);
}

quint32 MarkStyle::Tint(quint32 argb)
{
    // 765 is three times 255, so a channel gives at most (255 + 765) / 4 = 255 and cannot spill
    // into the next one. Example: 0xFFE53935 becomes 0xFFF8CDCC, its red being (229 + 765) / 4 =
    // 248.
    const auto mix = [argb](int shift) { return ((((argb >> shift) & 0xFFu) + 765u) / 4u) << shift; };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

} // namespace lumivelle::reader
