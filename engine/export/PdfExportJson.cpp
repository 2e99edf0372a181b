#include "engine/export/PdfExportJson.h"

#include "engine/PdfDocument.h"
#include "engine/layout/PdfPageLayout.h"
#include "platform/core/Formatting.h"
#include "platform/core/Json.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <cmath>

namespace quorin::pdfengine::conversion {

namespace {

using core::Json;

// Two decimals, halves to even; values too large to carry decimals, and NaN, stay as they are.
double Round2(double value)
{
    if (!(std::abs(value) < 1e16)) {
        return value;
    }
    return core::RoundHalfToEven(value, 2);
}

QString KindName(PdfBlockKind kind)
{
    switch (kind) {
    case PdfBlockKind::Heading:
        return QStringLiteral("heading");
    case PdfBlockKind::Table:
        return QStringLiteral("table");
    case PdfBlockKind::Paragraph:
        break;
    }
    return QStringLiteral("paragraph");
}

PdfStructureBlock Block(const PdfTextBlock &block, const PdfPageLayout &page)
{
    PdfStructureBlock result;
    result.Kind = KindName(block.Kind);
    result.Box = {Round2(block.Box.Left), Round2(block.Box.Bottom), Round2(block.Box.Right), Round2(block.Box.Top)};
    result.FontSize = Round2(block.FontSize);
    if (block.Kind != PdfBlockKind::Table) {
        result.Text = block.Text;
    } else if (block.TableIndex >= 0 && block.TableIndex < static_cast<int>(page.Tables.size())) {
        result.Rows = page.Tables[static_cast<size_t>(block.TableIndex)].Rows;
    } else {
        result.Rows.emplace(); // a table block without its table still says it is a table
    }
    return result;
}

// Strings go through this so that a lone surrogate is written as U+FFFD, not as "?".
Json Text(const QString &text)
{
    return core::ReplaceLoneSurrogates(text);
}

// A whole number is written as an integer: the JSON library would otherwise add ".0". Numbers that are
// not finite have no JSON form and are written as null.
Json Number(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9e18) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

Json ToJson(const PdfStructureBookmark &bookmark)
{
    Json json {{"title", Text(bookmark.Title)}};
    if (bookmark.Page) {
        json["page"] = *bookmark.Page;
    }
    if (bookmark.Children) {
        Json children = Json::array();
        for (const PdfStructureBookmark &child : *bookmark.Children) {
            children.push_back(ToJson(child));
        }
        json["children"] = std::move(children);
    }
    return json;
}

Json ToJson(const PdfStructureBlock &block)
{
    Json box = Json::array();
    for (const double value : block.Box) {
        box.push_back(Number(value));
    }
    Json json {{"kind", Text(block.Kind)}, {"text", Text(block.Text)}, {"box", std::move(box)},
        {"fontSize", Number(block.FontSize)}};
    if (block.Rows) {
        Json rows = Json::array();
        for (const std::vector<QString> &row : *block.Rows) {
            Json cells = Json::array();
            for (const QString &cell : row) {
                cells.push_back(Text(cell));
            }
            rows.push_back(std::move(cells));
        }
        json["rows"] = std::move(rows);
    }
    return json;
}

Json ToJson(const PdfStructurePage &page)
{
    Json blocks = Json::array();
    for (const PdfStructureBlock &block : page.Blocks) {
        blocks.push_back(ToJson(block));
    }
    return Json {{"number", page.Number}, {"width", Number(page.Width)}, {"height", Number(page.Height)},
        {"blocks", std::move(blocks)}};
}

std::string Dump(const Json &json)
{
    return json.dump(2, ' ', true, Json::error_handler_t::replace);
}

// The writer's text with CR LF line ends, each line after the first indented by indent. Every character
// outside ASCII is escaped, so a raw line feed can only be the writer's own line end.
QByteArray Lines(const std::string &text, const char *indent = "")
{
    QByteArray lines;
    lines.reserve(qsizetype(text.size()));
    for (size_t start = 0; start < text.size();) {
        const size_t feed = std::min(text.find('\n', start), text.size());
        lines.append(text.data() + start, qsizetype(feed - start));
        if (feed < text.size()) {
            lines.append("\r\n", 2).append(indent);
        }
        start = feed + 1;
    }
    return lines;
}

// The pages are the document's last member, at the second level of nesting.
constexpr char pagesIndent[] = "    ";

} // namespace

PdfStructureBookmark PdfExport::Bookmark(const PdfOutlineItem &item)
{
    PdfStructureBookmark bookmark;
    bookmark.Title = item.Title;
    if (item.PageIndex >= 0) {
        bookmark.Page = item.PageIndex + 1;
    }
    if (!item.Children.empty()) {
        bookmark.Children.emplace();
        for (const PdfOutlineItem &child : item.Children) {
            bookmark.Children->push_back(Bookmark(child));
        }
    }
    return bookmark;
}

PdfStructure PdfExport::StructureHead(const PdfDocument &document)
{
    const PdfDocumentInfo info = document.GetInfo();
    PdfStructure structure;
    structure.Title = info.Title;
    structure.Author = info.Author;
    structure.PageCount = document.PageCount();
    for (const PdfOutlineItem &item : document.GetOutline()) {
        structure.Bookmarks.push_back(Bookmark(item));
    }
    return structure;
}

PdfStructurePage PdfExport::StructurePage(const PdfPageLayout &layout)
{
    PdfStructurePage page;
    page.Number = layout.Page + 1;
    page.Width = Round2(layout.Width);
    page.Height = Round2(layout.Height);
    for (const PdfTextBlock &block : layout.Blocks) {
        page.Blocks.push_back(Block(block, layout));
    }
    return page;
}

QByteArray PdfExportJson::Opening(const PdfStructure &head)
{
    Json bookmarks = Json::array();
    for (const PdfStructureBookmark &bookmark : head.Bookmarks) {
        bookmarks.push_back(ToJson(bookmark));
    }
    const Json json {{"title", Text(head.Title)}, {"author", Text(head.Author)}, {"pageCount", head.PageCount},
        {"bookmarks", std::move(bookmarks)}};
    QByteArray opening = Lines(Dump(json));
    opening.chop(3); // the line end and brace that close the object: the pages follow
    return opening + ",\r\n  \"pages\": [";
}

QByteArray PdfExportJson::Page(const PdfStructurePage &page, bool first)
{
    return QByteArray(first ? "\r\n" : ",\r\n") + pagesIndent + Lines(Dump(ToJson(page)), pagesIndent);
}

QByteArray PdfExportJson::Closing(bool anyPages)
{
    return anyPages ? "\r\n  ]\r\n}" : "]\r\n}";
}

} // namespace quorin::pdfengine::conversion
