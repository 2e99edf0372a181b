/*
 * Draws button widgets as PDF form XObjects: Box gives the bare outline, Mark the same outline
 * with a symbol on it. Outline writes a circle or a square as content operators, in coordinates
 * that start at 0, 0 in the widget's lower left corner. Appearance wraps such text in a stream
 * whose BBox has the size of the rectangle. Helvetica and ZapfDingbats describe standard fonts
 * without attaching a font program.
 */
#include "engine/forms/design/FormAppearances_p.h"

#include "platform/core/Formatting.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace quorin::pdfengine::formdesign {

namespace {

using writing::PdfArray;
using writing::PdfDictionary;
using writing::PdfName;
using writing::PdfNumber;
using writing::PdfObjectPtr;
using writing::PdfStream;

// The colours every designed button shares: white fill, grey-blue one-point border.
const QString outlineStyle = QStringLiteral("q 1 1 1 rg 0.55 0.6 0.68 RG 1 w ");

std::shared_ptr<PdfName> Name(const QString &value)
{
    return std::make_shared<PdfName>(value);
}

QString Numbers(std::initializer_list<double> values)
{
    QStringList texts;
    for (const double value : values) {
        texts.append(ContentNumber(value));
    }
    return texts.join(u' ');
}

// The one-point border is centred on the path, so the path lies half a point inside the box: at 20
// by 20 it runs from 0.5 to 19.5 and the stroke just reaches the edges. The Q closes the q that
// outlineStyle opens.
QString Square(double w, double h)
{
    return outlineStyle + QStringLiteral("0.5 0.5 ") + Numbers({w - 1, h - 1}) + QStringLiteral(" re b Q\n");
}

// A circle of four Bézier quarter arcs, counter-clockwise from its rightmost point.
QString Circle(double w, double h)
{
    // The shorter side sets the radius, less half a point for the border: a 20 by 30 box gives
    // 9.5, centred at 10, 15.
    const double r = std::min(w, h) / 2 - 0.5;
    const double cx = w / 2;
    const double cy = h / 2;
    // 0.5523 of the radius is the usual distance of the control points that makes a Bézier curve
    // follow a quarter circle; a radius of 9.5 gives about 5.25.
    const double k = 0.5523 * r;
    QString text = outlineStyle + Numbers({cx + r, cy}) + QStringLiteral(" m ");
    // Each row holds two control points and an end point. A curve starts where the one before it
    // ended, so the rows must stay in this order.
    const std::array<std::array<double, 6>, 4> curves {{
        {cx + r, cy + k, cx + k, cy + r, cx, cy + r},
        {cx - k, cy + r, cx - r, cy + k, cx - r, cy},
        {cx - r, cy - k, cx - k, cy - r, cx, cy - r},
        {cx + k, cy - r, cx + r, cy - k, cx + r, cy},
    }};
    for (const auto &c : curves) {
        text += Numbers({c[0], c[1], c[2], c[3], c[4], c[5]}) + QStringLiteral(" c ");
    }
    return text + QStringLiteral(" b Q\n");
}

// The BBox starts at the origin, not at the widget's place on the page; a viewer maps it onto the
// widget's rectangle. Latin-1 loses nothing, as the content is plain ASCII.
std::shared_ptr<PdfStream> Appearance(const PdfRect &rect, const QString &content, bool withSymbolFont)
{
    auto dictionary = std::make_shared<PdfDictionary>();
    dictionary->Set(QStringLiteral("Type"), Name(QStringLiteral("XObject")))
        .Set(QStringLiteral("Subtype"), Name(QStringLiteral("Form")))
        .Set(QStringLiteral("BBox"), std::make_shared<PdfArray>(std::vector<PdfObjectPtr> {
                                         PdfNumber::Of(0), PdfNumber::Of(0), std::make_shared<PdfNumber>(rect.Width()),
                                         std::make_shared<PdfNumber>(rect.Height())}));
    if (withSymbolFont) {
        auto fonts = std::make_shared<PdfDictionary>();
        // The name must be the one Mark selects with Tf, or its symbol has no font to be drawn
        // from.
        fonts->Set(QStringLiteral("ZaDb"), ZapfDingbats());
        auto resources = std::make_shared<PdfDictionary>();
        resources->Set(QStringLiteral("Font"), fonts);
        dictionary->Set(QStringLiteral("Resources"), resources);
    }
    return std::make_shared<PdfStream>(dictionary, content.toLatin1());
}

} // namespace

std::shared_ptr<PdfDictionary> Helvetica()
{
    auto font = std::make_shared<PdfDictionary>();
    font->Set(QStringLiteral("Type"), Name(QStringLiteral("Font")))
        .Set(QStringLiteral("Subtype"), Name(QStringLiteral("Type1")))
        .Set(QStringLiteral("BaseFont"), Name(QStringLiteral("Helvetica")))
        .Set(QStringLiteral("Encoding"), Name(QStringLiteral("WinAnsiEncoding")));
    return font;
}

// No Encoding is set, unlike for Helvetica: the font's built-in one gives the codes "l" and "4"
// the symbols that Mark relies on.
std::shared_ptr<PdfDictionary> ZapfDingbats()
{
    auto font = std::make_shared<PdfDictionary>();
    font->Set(QStringLiteral("Type"), Name(QStringLiteral("Font")))
        .Set(QStringLiteral("Subtype"), Name(QStringLiteral("Type1")))
        .Set(QStringLiteral("BaseFont"), Name(QStringLiteral("ZapfDingbats")));
    return font;
}

QString ContentNumber(double value)
{
    return core::Format::Number(value, u"R");
}

QString Outline(const PdfRect &rect, bool round)
{
    return round ? Circle(rect.Width(), rect.Height()) : Square(rect.Width(), rect.Height());
}

std::shared_ptr<PdfStream> Box(const PdfRect &rect, bool round)
{
    return Appearance(rect, Outline(rect, round), false);
}

std::shared_ptr<PdfStream> Mark(const PdfRect &rect, bool round)
{
    const double w = rect.Width();
    const double h = rect.Height();
    // ZapfDingbats "l" is a filled dot, "4" a check mark; the factors centre the glyph in the box.
    const double size = std::min(w, h) * (round ? 0.55 : 0.8);
    const double advance = round ? 0.79 : 0.85;
    // For a check mark in a 20 by 20 box the size is 16 and the glyph 13.6 wide, so the text
    // starts at x = (20 - 13.6) / 2 = 3.2 and y = (20 - 11.52) / 2 = 4.24. The dot has size 11 and
    // starts at 5.655, 6.04.
    const QString symbol = QStringLiteral("q 0 g BT /ZaDb ") + ContentNumber(size) + QStringLiteral(" Tf ")
        + Numbers({(w - advance * size) / 2, (h - 0.72 * size) / 2}) + QStringLiteral(" Td (")
        + (round ? QStringLiteral("l") : QStringLiteral("4")) + QStringLiteral(") Tj ET Q\n");
    // The outline has to come first: its white fill would cover a symbol painted before it.
    return Appearance(rect, Outline(rect, round) + symbol, true);
}

} // namespace quorin::pdfengine::formdesign
