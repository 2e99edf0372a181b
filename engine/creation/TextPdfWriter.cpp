/*
 * Parses text into blocks and hands them to a Layout, which measures, places and finally saves
 * them as a PDF. Write checks the sizes, parses the whole text and adds the blocks to one Layout;
 * only the closing Save receives the output device. RenderBox uses two layouts: the first wraps
 * the lines to learn how large the box must be, the second has a page of that size and draws. Both
 * passes must use the same spans, font size, family and wrap width, or the text would not fit the
 * box.
 */
#include "engine/creation/TextPdfWriter.h"

#include "engine/creation/TextPdfLayout_p.h"

#include "engine/PdfException.h"
#include "platform/core/Errors.h"

#include <QBuffer>

#include <algorithm>

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

constexpr double smallestPage = 72;
constexpr double largestPage = 14400;
constexpr double smallestFont = 4;
constexpr double largestFont = 72;
// Serves as the wrap width when lines are not to wrap, and as both page sides of the layout that
// only measures.
constexpr float unwrapped = 100000;

PdfException OutOfRange()
{
    return PdfException(PdfError::Unknown, QStringLiteral("The page size or font size is out of range."));
}

bool Inside(double value, double low, double high)
{
    return value >= low && value <= high; // NaN is outside
}

bool Visible(Argb color)
{
    return (color >> 24) != 0;
}

} // namespace

int Write(const TextPdfRequest &request, QIODevice &output, std::stop_token cancellation)
{
    if (!Inside(request.PageWidth, smallestPage, largestPage) || !Inside(request.PageHeight, smallestPage, largestPage)
        || !Inside(request.FontSize, smallestFont, largestFont)) {
        throw OutOfRange();
    }
    // Holding the margin to a third of the shorter side leaves at least a third of the page
    // between the margins: 595 by 842 allows at most about 198.3. NaN is replaced first because
    // clamp would hand it back.
    const double third = std::min(request.PageWidth, request.PageHeight) / 3;
    const double margin = std::clamp(std::isnan(request.Margin) ? 0.0 : request.Margin, 0.0, third);
    Layout layout(float(request.PageWidth), float(request.PageHeight), float(margin), float(request.FontSize),
                  QStringLiteral("Sans"));
    const std::vector<Block> blocks = request.Markdown ? ParseMarkdown(request.Text) : ParsePlain(request.Text);
    for (const Block &block : blocks) {
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        layout.Add(block, request.Markdown);
    }
    return layout.Save(output, request.Title);
}

QByteArray RenderBox(const QString &text, const QString &family, double fontSize, std::uint32_t argb, bool bold, bool italic,
                     bool underline, std::uint32_t backgroundArgb, double padding, double &width, double &height,
                     double wrapWidth, double minHeight, std::uint32_t borderArgb)
{
    const float size = float(std::clamp(std::isnan(fontSize) ? 2.0 : fontSize, 2.0, 500.0));
    const float p = float(std::clamp(std::isnan(padding) ? 0.0 : padding, 0.0, 100.0));
    Format format;
    format.Bold = bold;
    format.Italic = italic;
    format.Underline = underline;
    format.Color = argb;
    QStringList lines = SplitLines(text);
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast(); // the line feeds at the end add nothing
    }
    const bool wraps = wrapWidth > 0;
    // The padding of both sides comes off the wrap width, but at least one font size remains: a
    // width of 200 with padding 10 leaves 180 for the text.
    const float wrap = wraps ? std::max(float(wrapWidth) - 2 * p, size) : unwrapped;
    const auto spansOf = [&](const QString &line) { return std::vector<Span>{{line.isEmpty() ? QStringLiteral(" ") : line, format}}; };

    Layout measure(unwrapped, unwrapped, 0, size, family);
    float widest = 0;
    float textHeight = 0;
    for (const QString &line : lines) {
        for (const Line &measured : measure.WrapLine(spansOf(line), wrap, size, family, false)) {
            widest = std::max(widest, measured.Width);
            textHeight += measured.Height;
        }
    }
    // With wrapping the given width decides, whatever the text needs; without it the widest line
    // does, with 4 as the least, so that text without lines still gets a box.
    const float w = wraps ? wrap + 2 * p : std::max(widest, 4.0f) + 2 * p;
    const float h = std::max(2 * p + textHeight, float(std::max(minHeight, 0.0)));

    Layout box(w, h, p, size, family);
    // The page may be exactly as high as the text and its padding, so a page break could split off
    // the last line.
    box.SetNoPageBreaks(true);
    if (Visible(backgroundArgb)) {
        box.Background({0, 0, w, h, backgroundArgb});
    }
    if (Visible(borderArgb)) {
        constexpr float band = 0.75f;
        for (const FilledRect &edge : {FilledRect{0, 0, w, band, borderArgb}, FilledRect{0, h - band, w, h, borderArgb},
                                       FilledRect{0, 0, band, h, borderArgb}, FilledRect{w - band, 0, w, h, borderArgb}}) {
            box.Background(edge);
        }
    }
    for (const QString &line : lines) {
        box.TextLine(spansOf(line), size, family, wrap, false);
    }
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    (void)box.Save(buffer, QString());
    // Set only after Save has returned, so an exception leaves the caller's values as they were.
    width = w;
    height = h;
    return pdf;
}

QString FamilyOf(const QString &family)
{
    // Nothing is placed on this layout, so its page size does not matter.
    Layout layout(smallestPage, smallestPage, 0, float(smallestFont), family);
    return layout.Face(family, false, false)->FamilyName();
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
