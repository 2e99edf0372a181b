/*
 * Builds a Word document that shows each requested page as one picture filling its own section.
 * WordPictures renders the pages in order and appends one paragraph for each, in which Drawing
 * refers to the image by number and PictureSection supplies the page size. Images and body are
 * gathered in memory and go to the output only in the closing WriteDocx call, so a cancellation
 * leaves the output unwritten.
 */
#include "engine/export/PdfExportWord.h"

#include "engine/PdfDocument.h"
#include "engine/export/OfficeXml.h"
#include "engine/export/PagePicture.h"
#include "platform/core/Errors.h"

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

QString PictureSection(const PdfPageSize &page)
{
    return QStringLiteral("<w:sectPr>") + PageSize(page.Width, page.Height)
        + QStringLiteral("<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" "
                         "w:gutter=\"0\"/></w:sectPr>");
}

QString Drawing(int n, std::int64_t cx, std::int64_t cy)
{
    // Built once because it goes in twice, as the inline's extent and as the picture's own. Each
    // chained arg below fills the lowest marker left, so the calls must keep the order %1, %2, %3.
    const QString extent = QStringLiteral("cx=\"%1\" cy=\"%2\"").arg(cx).arg(cy);
    return QStringLiteral(
        "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent %1/>"
        "<wp:docPr id=\"%2\" name=\"Page %2\"/><a:graphic xmlns:a=\"%3\"><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
        "<pic:cNvPr id=\"%2\" name=\"page%2.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
        "<a:blip r:embed=\"rIdImg%2\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext %1/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
        "</a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")
        .arg(extent)
        .arg(n)
        .arg(QString::fromUtf16(DrawingNamespace));
}

} // namespace

void WordPictures(const PdfDocument &document, const std::vector<int> &pages, int dpi, QIODevice &output,
    std::stop_token cancellation)
{
    QString body;
    std::vector<QByteArray> images;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (cancellation.stop_requested()) {
            throw core::OperationCanceledException();
        }
        const int n = static_cast<int>(i) + 1;
        const PdfPageSize size = document.GetPageSize(pages[i]);
        images.push_back(PagePng(document, pages[i], PicturePixels(size, dpi)));
        // Word keeps a section's properties in the section's last paragraph, but those of the
        // final section directly in the body. Of two pages, the first has its section inside its
        // paragraph, the second after it.
        const bool last = i + 1 == pages.size();
        body += QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/>")
            + (last ? QString() : PictureSection(size)) + QStringLiteral("</w:pPr>")
            + Drawing(n, Emu(size.Width), Emu(size.Height)) + QStringLiteral("</w:p>")
            + (last ? PictureSection(size) : QString());
    }
    WriteDocx(output, DocumentOpening() + body.toUtf8(), std::move(images));
}

} // namespace quorin::pdfengine::conversion::PdfExport
