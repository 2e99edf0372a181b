/*
 * Turns a PowerPoint presentation into Markdown, one section per slide. PowerPoint walks the slide
 * list, finds each slide's part through its relationship id and passes it to WriteSlide with its
 * position in the list. WriteSlide takes the heading from the first title shape, then writes the
 * text of the other shapes and last the tables, wherever they stand on the slide. Shapes and table
 * cells both get their text through Paragraphs, which drops paragraphs without text.
 */
#include "engine/PdfException.h"
#include "engine/conversion/OfficeMarkdown_p.h"
#include "engine/conversion/OfficePackage_p.h"
#include "engine/conversion/OfficeReader.h"

#include <cstring>

namespace quorin::pdfengine::conversion {

namespace {

using namespace OfficeMarkdown;

// The text of a DrawingML paragraph: its runs, each line break as a space, trimmed.
QString SlideText(pugi::xml_node paragraph)
{
    QString text;
    for (const pugi::xpath_node &selected : paragraph.select_nodes(".//a:t | .//a:br")) {
        const pugi::xml_node part = selected.node();
        text += std::strcmp(part.name(), "a:t") == 0 ? Text(part.text().get()) : QStringLiteral(" ");
    }
    return text.trimmed();
}

QStringList Paragraphs(pugi::xml_node node)
{
    QStringList paragraphs;
    for (const pugi::xpath_node &paragraph : node.select_nodes(".//a:p")) {
        const QString text = SlideText(paragraph.node());
        if (!text.isEmpty()) {
            paragraphs.push_back(text);
        }
    }
    return paragraphs;
}

bool IsTitle(pugi::xml_node shape)
{
    // A shape without a placeholder yields null nodes down the chain and so an empty type, which
    // is no title.
    const QString type = Text(shape.select_node(".//p:ph").node().attribute("type").value());
    return type == QLatin1String("title") || type == QLatin1String("ctrTitle");
}

void WriteSlide(QString &out, const pugi::xml_document &slide, int number)
{
    const pugi::xpath_node_set shapes = slide.select_nodes("//p:sp");
    // Stays null when the slide has no title shape; the comparison in the loop below then matches
    // no shape, and all of them are written as body text.
    pugi::xml_node title;
    for (const pugi::xpath_node &shape : shapes) {
        if (IsTitle(shape.node())) {
            title = shape.node();
            break;
        }
    }
    // A title shape without text gives an empty heading too, so the third slide is then headed
    // "Slide 3".
    const QString heading = title ? Paragraphs(title).join(QLatin1Char(' ')) : QString();
    out += QLatin1String("## ") + (heading.isEmpty() ? QStringLiteral("Slide %1").arg(number) : Md(heading)) + lineEnd
        + lineEnd;
    for (const pugi::xpath_node &shape : shapes) {
        if (shape.node() == title) {
            continue;
        }
        const QStringList paragraphs = Paragraphs(shape.node());
        for (const QString &paragraph : paragraphs) {
            // A lone paragraph stays plain text; two or more in one shape become list items.
            out += (paragraphs.size() > 1 ? QStringLiteral("- ") : QString()) + Md(paragraph) + lineEnd;
        }
        if (!paragraphs.isEmpty()) {
            out += lineEnd;
        }
    }
    for (const pugi::xpath_node &table : slide.select_nodes("//a:tbl")) {
        Rows rows;
        for (const pugi::xpath_node &row : table.node().select_nodes("a:tr")) {
            QStringList cells;
            for (const pugi::xpath_node &cell : row.node().select_nodes("a:tc")) {
                // A cell without text still adds an empty string, so the cells after it keep their
                // columns.
                cells.push_back(Paragraphs(cell.node()).join(QLatin1Char(' ')));
            }
            rows.push_back(std::move(cells));
        }
        Table(out, rows);
    }
}

} // namespace

QString OfficeReaders::PowerPoint(const OfficePackage &package)
{
    const auto presentation = package.Load(QStringLiteral("ppt/presentation.xml"));
    if (!presentation) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("The PowerPoint file has no presentation."));
    }
    const QHash<QString, QString> parts
        = Relationships(package, QStringLiteral("ppt/_rels/presentation.xml.rels"), QStringLiteral("ppt/"));
    QString out;
    int number = 0;
    for (const pugi::xpath_node &entry : presentation->select_nodes("/p:presentation/p:sldIdLst/p:sldId")) {
        ++number; // skipped entries keep their number
        const auto path = parts.constFind(Text(entry.node().attribute("r:id").value()));
        if (path == parts.constEnd()) {
            continue;
        }
        // A missing slide part is passed over, while a damaged one throws from Load and no text is
        // returned.
        if (const auto slide = package.Load(*path)) {
            WriteSlide(out, *slide, number);
        }
    }
    return out;
}

} // namespace quorin::pdfengine::conversion
