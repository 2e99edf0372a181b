/*
 * Turns page layouts into plain text, Markdown and HTML strings, leaving the writing of the output
 * to the caller. Plain text is built from a page's Lines, while Markdown and HTML walk its Blocks
 * in order and choose table, heading or paragraph for each. Both block writers find tables through
 * TableOf and rank headings through HeadingLevel, so the two formats agree on what a block is. The
 * functions keep no state between calls, which lets HTML sections be produced one page at a time.
 */
#include "engine/export/PdfExportText.h"

#include "engine/layout/PdfPageLayout.h"
#include "platform/core/Utf16.h"

#include <QStringList>

#include <algorithm>

namespace quorin::pdfengine::conversion::PdfExport {

namespace {

const QString crlf = QStringLiteral("\r\n");

// The table a table block points at; none when the index is out of range (the block is then written as
// a paragraph rather than failing the whole export).
const PdfTable *TableOf(const PdfTextBlock &block, const PdfPageLayout &page)
{
    // Headings and paragraphs get null too, so callers test this result before they look at Kind.
    // The range check comes before the index is cast to size_t, where -1 would become a huge
    // number.
    if (block.Kind != PdfBlockKind::Table || block.TableIndex < 0
        || block.TableIndex >= static_cast<int>(page.Tables.size())) {
        return nullptr;
    }
    return &page.Tables[static_cast<size_t>(block.TableIndex)];
}

// Pads a short row with empty cells up to width. The cells "a" and "b|c" with width 3 give "| a |
// b\|c |  |": the inner bar is escaped so that it does not start another column.
QString MarkdownRow(const std::vector<QString> &cells, int width)
{
    QStringList parts;
    for (int i = 0; i < width; ++i) {
        const QString text = i < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(i)] : QString();
        parts.append(
            QLatin1Char(' ') + MdEscape(text).replace(QLatin1Char('|'), QStringLiteral("\\|")) + QLatin1Char(' '));
    }
    return QLatin1Char('|') + parts.join(QLatin1Char('|')) + QLatin1Char('|') + crlf;
}

QString MarkdownTable(const PdfTable &table)
{
    // Rows may differ in length, so the widest one sets the column count. Without rows it stays 0
    // and the result is just the final line end.
    int width = 0;
    for (const std::vector<QString> &row : table.Rows) {
        width = std::max(width, static_cast<int>(row.size()));
    }
    QString text;
    for (size_t i = 0; i < table.Rows.size(); ++i) {
        text += MarkdownRow(table.Rows[i], width);
        // Markdown takes the row above the dashes as the header, so the separator follows the
        // first row only.
        if (i == 0) {
            QStringList separators;
            for (int c = 0; c < width; ++c) {
                separators.append(QStringLiteral(" --- "));
            }
            text += QLatin1Char('|') + separators.join(QLatin1Char('|')) + QLatin1Char('|') + crlf;
        }
    }
    // The empty line ends the table; the next block's text would otherwise be read as one more
    // row.
    return text + crlf;
}

// Only text is encoded. The tag is inserted as it is and must be a plain element name.
QString HtmlElement(const QString &tag, const QString &text)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + HtmlEncode(text) + QStringLiteral("</") + tag + QLatin1Char('>');
}

QString HtmlTable(const PdfTable &table)
{
    QString text = QStringLiteral("<table>") + crlf;
    // The first row becomes the header cells. Unlike the Markdown table, short rows are not
    // padded.
    for (size_t i = 0; i < table.Rows.size(); ++i) {
        const QString tag = i == 0 ? QStringLiteral("th") : QStringLiteral("td");
        text += QStringLiteral("<tr>");
        for (const QString &cell : table.Rows[i]) {
            text += HtmlElement(tag, cell);
        }
        text += QStringLiteral("</tr>") + crlf;
    }
    return text + QStringLiteral("</table>") + crlf;
}

// The code is written in decimal: U+1F600 becomes "&#128512;".
QString CharacterReference(char32_t code)
{
    return QStringLiteral("&#%1;").arg(static_cast<uint>(code));
}

} // namespace

int HeadingLevel(const PdfTextBlock &heading, const PdfPageLayout &page)
{
    // With a body size of 10, a heading of 16 is level 1 and one of 15 is level 2.
    return heading.FontSize >= 1.6 * page.BodySize ? 1 : 2;
}

QString PlainText(const std::vector<PdfPageLayout> &layouts)
{
    // A page without lines still adds an empty entry, so pages "a", empty and "b" are joined with
    // four line feeds between the letters.
    QStringList pages;
    for (const PdfPageLayout &page : layouts) {
        QStringList lines;
        for (const PdfTextLine &line : page.Lines) {
            lines.append(line.Text);
        }
        pages.append(lines.join(QLatin1Char('\n')));
    }
    return pages.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString MdEscape(const QString &text)
{
    // Only the very first character counts: "#1" becomes "\#1", while " #1" stays unchanged.
    return text.startsWith(QLatin1Char('#')) ? QLatin1Char('\\') + text : text;
}

QString Markdown(const std::vector<PdfPageLayout> &layouts)
{
    QString text;
    for (const PdfPageLayout &page : layouts) {
        for (const PdfTextBlock &block : page.Blocks) {
            if (const PdfTable *table = TableOf(block, page)) {
                text += MarkdownTable(*table);
            } else if (block.Kind == PdfBlockKind::Heading) {
                text += (HeadingLevel(block, page) == 1 ? QStringLiteral("# ") : QStringLiteral("## "))
                    + MdEscape(block.Text) + crlf + crlf;
            } else {
                text += MdEscape(block.Text) + crlf + crlf;
            }
        }
    }
    // Every block leaves an empty line behind it, so the white space at the end is cut before the
    // single line feed is added. Without blocks the result is that line feed alone.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    text.truncate(end);
    return text + QLatin1Char('\n');
}

QString HtmlOpening(const QString &title)
{
    return QStringLiteral("<!doctype html>") + crlf + QStringLiteral("<html><head><meta charset=\"utf-8\">") + crlf
        + HtmlElement(QStringLiteral("title"), title) + crlf
        + QStringLiteral("<style>body{font-family:system-ui,sans-serif;max-width:52rem;margin:2rem auto;padding:0 "
                         "1rem;line-height:1.5}")
        + crlf
        + QStringLiteral("section+section{border-top:1px solid #ddd;margin-top:2rem;padding-top:1rem}table{border-"
                         "collapse:collapse;margin:1rem 0}")
        + crlf
        + QStringLiteral("td,th{border:1px solid #ccc;padding:.25rem .5rem;text-align:left;vertical-align:top}</"
                         "style></head><body>")
        + crlf;
}

QString HtmlSection(const PdfPageLayout &page)
{
    QString text = QStringLiteral("<section id=\"page-%1\" dir=\"auto\">").arg(page.Page + 1) + crlf;
    for (const PdfTextBlock &block : page.Blocks) {
        if (const PdfTable *table = TableOf(block, page)) {
            text += HtmlTable(*table);
        } else if (block.Kind == PdfBlockKind::Heading) {
            text
                += HtmlElement(HeadingLevel(block, page) == 1 ? QStringLiteral("h1") : QStringLiteral("h2"), block.Text)
                + crlf;
        } else {
            text += HtmlElement(QStringLiteral("p"), block.Text) + crlf;
        }
    }
    return text + QStringLiteral("</section>") + crlf;
}

QString HtmlClosing()
{
    return QStringLiteral("</body></html>") + crlf;
}

QString HtmlEncode(const QString &text)
{
    // Cleaning must come first: the loop below takes the character after a high surrogate as its
    // partner without checking, and a lone one at the end would be read past the text.
    const QString clean = core::ReplaceLoneSurrogates(text);
    QString encoded;
    encoded.reserve(clean.size());
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            encoded += CharacterReference(QChar::surrogateToUcs4(c, clean.at(++i))); // paired, as cleaned
        } else if (u == u'"') {
            encoded += QStringLiteral("&quot;");
        } else if (u == u'&') {
            encoded += QStringLiteral("&amp;");
        } else if (u == u'\'') {
            encoded += QStringLiteral("&#39;");
        } else if (u == u'<') {
            encoded += QStringLiteral("&lt;");
        } else if (u == u'>') {
            // "é" (U+00E9) is written as "&#233;", while U+0100 and later characters of the basic
            // plane pass through unchanged.
            encoded += QStringLiteral("&gt;");
        } else if (u >= 0xA0 && u <= 0xFF) {
            encoded += CharacterReference(u);
        } else {
            encoded += c;
        }
    }
    return encoded;
}

} // namespace quorin::pdfengine::conversion::PdfExport
