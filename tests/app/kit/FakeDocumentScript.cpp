/*
 * Fills in the geometry and colour a page script leaves unset, and builds documents of equally
 * sized, numbered pages.
 */
#include "tests/app/kit/FakeDocumentScript.h"

#include <QColor>

namespace vellix::testing {

using quorin::pdfengine::PdfPageGeometry;
using quorin::pdfengine::PdfPageSize;

PdfPageGeometry FakePage::GeometryOrPlain() const
{
    return Geometry.value_or(PdfPageGeometry::Plain(Size.Width, Size.Height));
}

// Page 1 gets hue 47 and page 8 gets 376 % 360 = 16; a scripted Colour replaces the derived one.
QRgb FakePage::ColourAt(int index) const
{
    // Hues 47 degrees apart repeat only after 360 pages; light enough to pass for paper.
    return Colour.value_or(QColor::fromHsv((index * 47) % 360, 60, 240).rgb());
}

FakeDocument FakeDocument::WithPages(int count, PdfPageSize size)
{
    FakeDocument document;
    // A count of zero or less leaves the document without pages.
    for (int i = 0; i < count; ++i) {
        FakePage page;
        page.Size = size;
        page.Text = QStringLiteral("Page %1").arg(i + 1);
        document.Pages.push_back(std::move(page));
    }
    return document;
}

} // namespace vellix::testing
