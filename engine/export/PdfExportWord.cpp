/*
 * Builds a Word document as WordprocessingML text and packs it into a ZIP package. The main part
 * is put together in order: DocumentOpening, the PageText of each page, one section element, and
 * the closing tags that WriteDocx appends. PageText picks Table or Paragraph for each block, and
 * table cells are paragraphs too, so all text reaches the output through Run. The parts refer to
 * each other by style ids, relationship ids and part paths, which must stay equal wherever they
 * are written.
 */
#include "engine/export/PdfExportWord.h"

#include "engine/export/OfficeXml.h"
#include "engine/export/PdfExportText.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/filesystem/ZipArchiveWriter.h"

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

// Defines the style ids that PageText and Table refer to; an id renamed here must be renamed
// there. Font sizes are in half-points (22 is 11 pt), spacing in twentieths of a point (160 is 8
// pt), and an automatic line of 264 is 1.1 lines, counted in 240ths. Outline levels start at zero,
// so Heading1 has 0.
QString Styles()
{
    // Holds the attributes and the end of the element; the loop puts the element's start and side
    // name in front.
    const QString border = QStringLiteral("w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"A0A0A0\"/>");
    QString borders;
    // The sides are in the order the schema prescribes for table borders.
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        borders += QStringLiteral("<w:") + QLatin1String(side) + QLatin1Char(' ') + border;
    }
    return QStringLiteral("<w:styles xmlns:w=\"%1\">").arg(QString::fromUtf16(W))
        + QStringLiteral(
            "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Arial\" "
            "w:eastAsia=\"Yu Gothic\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing "
            "w:after=\"160\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn "
            "w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" "
            "w:after=\"120\"/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"36\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn "
            "w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing w:before=\"200\" "
            "w:after=\"80\"/><w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:style>"
            "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/><w:tblPr><w:tblBorders>")
        + borders
        + QStringLiteral("</w:tblBorders><w:tblCellMar><w:left w:w=\"80\" w:type=\"dxa\"/><w:right w:w=\"80\" "
                         "w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style></w:styles>");
}

// A package part needs a content type, found by its extension or by an override for its name. The
// document and the styles are .xml files with types of their own, hence the overrides. A new kind
// of part in WriteDocx needs an entry here as well.
QString ContentTypes()
{
    return QStringLiteral("<Types xmlns=\"%1\">").arg(QString::fromUtf16(ContentTypesNamespace))
        + QStringLiteral(
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
            "</Types>");
}

} // namespace

// Word counts page sizes in twentieths of a point, so both sides are converted.
QString PageSize(double width, double height)
{
    return QStringLiteral("<w:pgSz w:w=\"%1\" w:h=\"%2\"/>").arg(Twips(width)).arg(Twips(height));
}

// The section applies to everything before it and must be the last element of the body, so it is
// appended after all pages. The margins are fixed whatever the page size: 1134 twentieths of a
// point are about 2 cm.
QString TextSection(const PdfPageLayout &first)
{
    return QStringLiteral("<w:sectPr>") + PageSize(first.Width, first.Height)
        + QStringLiteral("<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" "
                         "w:footer=\"567\" w:gutter=\"0\"/></w:sectPr>");
}

QString PageText(const PdfPageLayout &page, bool firstPage)
{
    // A page without blocks becomes an empty paragraph that carries the page break, so it still
    // takes up a page of its own.
    if (page.Blocks.empty()) {
        return Paragraph(QString(), std::nullopt, !firstPage);
    }
    QString body;
    // Cleared after the first block, so only that block starts a new page and the rest flow on.
    bool pageBreak = !firstPage;
    for (const PdfTextBlock &block : page.Blocks) {
        const bool tableIndexValid = block.TableIndex >= 0 && block.TableIndex < static_cast<int>(page.Tables.size());
        if (block.Kind == PdfBlockKind::Table && tableIndexValid) {
            // A table has no page break property, so an empty paragraph in front of it carries the
            // break.
            if (pageBreak) {
                body += Paragraph(QString(), std::nullopt, true);
            }
            // The empty paragraph keeps Word from joining this table with one that follows
            // directly.
            body += Table(page.Tables[static_cast<size_t>(block.TableIndex)]) + QStringLiteral("<w:p/>");
        } else if (block.Kind == PdfBlockKind::Heading) {
            const QString style
                = HeadingLevel(block, page) == 1 ? QStringLiteral("Heading1") : QStringLiteral("Heading2");
            body += Paragraph(block.Text, style, pageBreak);
        } else {
            // Also takes a table block whose index is out of range, which then shows its Text.
            body += Paragraph(block.Text, std::nullopt, pageBreak);
        }
        pageBreak = false;
    }
    return body;
}

// The preserve attribute keeps spaces at the start and end of the text, which Word would otherwise
// drop.
QString Run(const QString &text, bool rightToLeft)
{
    return QStringLiteral("<w:r>") + (rightToLeft ? QStringLiteral("<w:rPr><w:rtl/></w:rPr>") : QString())
        + QStringLiteral("<w:t xml:space=\"preserve\">") + X(text) + QStringLiteral("</w:t></w:r>");
}

QString Paragraph(const QString &text, const std::optional<QString> &style, bool pageBreakBefore)
{
    // Determined once from the text, so the paragraph's direction and the run's direction agree.
    const bool rtl = IsRtl(text);
    // The properties are added in the order the schema prescribes: style, page break, direction.
    QString properties;
    if (style) {
        properties += QStringLiteral("<w:pStyle w:val=\"%1\"/>").arg(X(*style));
    }
    if (pageBreakBefore) {
        properties += QStringLiteral("<w:pageBreakBefore/>");
    }
    if (rtl) {
        properties += QStringLiteral("<w:bidi/>");
    }
    if (!properties.isEmpty()) {
        properties = QStringLiteral("<w:pPr>") + properties + QStringLiteral("</w:pPr>");
    }
    return QStringLiteral("<w:p>") + properties + Run(text, rtl) + QStringLiteral("</w:p>");
}

// The grid and each row get the same number of columns. With three columns, a row of two cells
// gets a third holding an empty paragraph, since a cell must contain at least one paragraph.
QString Table(const PdfTable &table)
{
    const int columns = table.ColumnCount();
    QString xml = QStringLiteral("<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" "
                                 "w:type=\"auto\"/></w:tblPr><w:tblGrid>");
    for (int c = 0; c < columns; ++c) {
        xml += QStringLiteral("<w:gridCol/>");
    }
    xml += QStringLiteral("</w:tblGrid>");
    for (const std::vector<QString> &row : table.Rows) {
        xml += QStringLiteral("<w:tr>");
        for (int c = 0; c < columns; ++c) {
            const QString text = c < static_cast<int>(row.size()) ? row[static_cast<size_t>(c)] : QString();
            xml += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr>")
                + Paragraph(text, std::nullopt, false) + QStringLiteral("</w:tc>");
        }
        xml += QStringLiteral("</w:tr>");
    }
    return xml + QStringLiteral("</w:tbl>");
}

// Paragraphs and tables need only the w prefix; r and wp are declared at the root for body content
// that places pictures.
QByteArray DocumentOpening()
{
    return XmlDeclaration()
        + QStringLiteral("<w:document xmlns:w=\"%1\" xmlns:r=\"%2\" "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>")
              .arg(QString::fromUtf16(W), QString::fromUtf16(OfficeRelationshipsNamespace))
              .toUtf8();
}

// Expects document to hold the opening and the whole body content without the closing tags, which
// are added here. Both arguments are taken by value and moved into the archive.
void WriteDocx(QIODevice &output, QByteArray document, std::vector<QByteArray> images)
{
    document += "</w:body></w:document>";
    core::filesystem::ZipArchiveWriter archive;
    Entry(archive, QStringLiteral("[Content_Types].xml"), ContentTypes());
    // Readers start at this relationship to find the main document part.
    Entry(archive, QStringLiteral("_rels/.rels"),
        Relationships(Relationship(QStringLiteral("rId1"), RelationshipType(QStringLiteral("officeDocument")),
            QStringLiteral("word/document.xml"))));
    // Targets are relative to the word folder, so "styles.xml" means word/styles.xml.
    QString relationships = Relationship(
        QStringLiteral("rIdStyles"), RelationshipType(QStringLiteral("styles")), QStringLiteral("styles.xml"));
    for (size_t i = 0; i < images.size(); ++i) {
        // Numbers start at one: images[0] becomes word/media/page1.png with the id rIdImg1, which
        // the body must use to show it.
        const QString n = QString::number(i + 1);
        // PNG data is already compressed, so deflating it again would cost time for almost no
        // gain.
        archive.AddStored(QStringLiteral("word/media/page%1.png").arg(n), std::move(images[i]));
        relationships += Relationship(QStringLiteral("rIdImg") + n, RelationshipType(QStringLiteral("image")),
            QStringLiteral("media/page%1.png").arg(n));
    }
    // Added after the loop, when the list holds every image.
    Entry(archive, QStringLiteral("word/_rels/document.xml.rels"), Relationships(relationships));
    Entry(archive, QStringLiteral("word/styles.xml"), Styles());
    // The text of a long document takes most of the writing time at the best compression.
    archive.AddDeflated(
        QStringLiteral("word/document.xml"), std::move(document), core::filesystem::ZipArchiveWriter::Deflate::Fastest);
    archive.WriteTo(output);
}

} // namespace quorin::pdfengine::conversion::PdfExport
