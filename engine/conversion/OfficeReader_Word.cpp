/*
 * Turns the body of a Word document into Markdown. Word walks the body's direct children and sends
 * paragraphs to WordParagraph and tables to WordTable; other elements are passed over. Both get
 * their text from WordText, and both append to the same output string, so the blocks keep the
 * order of the document. WordParagraph chooses between heading, list item and plain paragraph by
 * the style name and the paragraph's own properties.
 */
#include "engine/PdfException.h"
#include "engine/conversion/OfficeMarkdown_p.h"
#include "engine/conversion/OfficePackage_p.h"
#include "engine/conversion/OfficeReader.h"

#include <algorithm>
#include <cstring>

namespace quorin::pdfengine::conversion {

namespace {

using namespace OfficeMarkdown;

// The text of runs below node: tabs as tab characters, line breaks as spaces; deleted runs and field
// instructions live in other elements and are left out.
QString WordText(pugi::xml_node node)
{
    QString text;
    for (const pugi::xpath_node &selected : node.select_nodes(".//w:t | .//w:tab | .//w:br")) {
        const pugi::xml_node part = selected.node();
        if (std::strcmp(part.name(), "w:t") == 0) {
            text += Text(part.text().get());
        } else if (std::strcmp(part.name(), "w:tab") == 0) {
            text += QLatin1Char('\t');
        } else {
            text += QLatin1Char(' ');
        }
    }
    return text.trimmed();
}

std::optional<int> ParseInteger(const QString &text)
{
    // Text that is empty, not a number or beyond the range of int gives no value, so HeadingLevel
    // moves on to its next test.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The style decides before the outline level, and 0 means no heading. "Heading2" gives 2,
// "Heading9" is cut to 6, and "HeadingX" has no number after the first seven letters and falls
// through to the outline level.
int HeadingLevel(pugi::xml_node paragraph, const QString &style)
{
    if (style.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0) {
        return 1;
    }
    if (style.startsWith(QLatin1String("Heading"), Qt::CaseInsensitive)) {
        if (const std::optional<int> level = ParseInteger(style.mid(7))) {
            return std::clamp(*level, 1, 6);
        }
    }
    const pugi::xml_node outline = paragraph.select_node("w:pPr/w:outlineLvl").node();
    if (const pugi::xml_attribute value = outline.attribute("w:val")) {
        if (const std::optional<int> level = ParseInteger(Text(value.value()))) {
            // Outline levels count from zero, so a stored 0 becomes heading level 1 and a stored 2
            // becomes level 3.
            return std::clamp(*level + 1, 1, 6);
        }
    }
    return 0;
}

void WordParagraph(QString &out, pugi::xml_node paragraph)
{
    const QString text = WordText(paragraph);
    if (text.isEmpty()) {
        return;
    }
    const QString style = Text(paragraph.select_node("w:pPr/w:pStyle").node().attribute("w:val").value());
    const int level = HeadingLevel(paragraph, style);
    // Headings are tested first, so a numbered heading stays a heading and does not become a list
    // item.
    if (level > 0) {
        out += QString(level, QLatin1Char('#')) + QLatin1Char(' ') + Md(text) + lineEnd + lineEnd;
    } else if (paragraph.select_node("w:pPr/w:numPr") || style.contains(QLatin1String("List"), Qt::CaseInsensitive)) {
        out += QLatin1String("- ") + Md(text) + lineEnd; // consecutive items form one list
    } else {
        out += Md(text) + lineEnd + lineEnd;
    }
}

void WordTable(QString &out, pugi::xml_node table)
{
    Rows rows;
    for (const pugi::xpath_node &row : table.select_nodes("w:tr")) {
        // Rows after the first 5000 are left out, and the output carries no note of it.
        if (static_cast<int>(rows.size()) == OfficeReader::MaxWordTableRows) {
            break;
        }
        QStringList cells;
        for (const pugi::xpath_node &cell : row.node().select_nodes("w:tc")) {
            QStringList texts;
            // Paragraphs at any depth below the cell are joined, so a table nested in it becomes
            // text of this one cell. The row query takes direct children only, so nested rows do
            // not appear a second time.
            for (const pugi::xpath_node &paragraph : cell.node().select_nodes(".//w:p")) {
                const QString text = WordText(paragraph.node());
                if (!text.isEmpty()) {
                    texts.push_back(text);
                }
            }
            cells.push_back(texts.join(QLatin1Char(' ')));
        }
        rows.push_back(std::move(cells));
    }
    Table(out, rows);
}

} // namespace

QString OfficeReaders::Word(const OfficePackage &package)
{
    const auto document = package.Load(QStringLiteral("word/document.xml"));
    if (!document) {
        throw PdfException(PdfError::InvalidFormat, QStringLiteral("The Word file has no document."));
    }
    QString out;
    // Without a body this node is null and has no children, so the result is an empty string.
    const pugi::xml_node body = document->select_node("/w:document/w:body").node();
    for (const pugi::xml_node child : body.children()) {
        if (std::strcmp(child.name(), "w:p") == 0) {
            WordParagraph(out, child);
        } else if (std::strcmp(child.name(), "w:tbl") == 0) {
            WordTable(out, child);
        }
    }
    return out;
}

} // namespace quorin::pdfengine::conversion
