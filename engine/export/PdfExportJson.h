#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine {
class PdfDocument;
struct PdfOutlineItem;
struct PdfPageLayout;
} // namespace quorin::pdfengine

namespace quorin::pdfengine::conversion {

// The JSON description of a document's structure, for programs that read its content. Numbers are in
// points, rounded to two decimals; a bookmark without target has no Page, one without children no
// Children, and only tables have Rows.
struct PdfStructureBookmark {
    QString Title;
    std::optional<int> Page; // one-based
    std::optional<std::vector<PdfStructureBookmark>> Children;

    [[nodiscard]] bool operator==(const PdfStructureBookmark &other) const = default;
};

struct PdfStructureBlock {
    QString Kind; // "paragraph", "heading" or "table"
    QString Text; // empty for a table
    std::vector<double> Box; // left, bottom, right, top
    double FontSize = 0;
    std::optional<std::vector<std::vector<QString>>> Rows;

    [[nodiscard]] bool operator==(const PdfStructureBlock &other) const = default;
};

struct PdfStructurePage {
    int Number = 0; // one-based
    double Width = 0;
    double Height = 0;
    std::vector<PdfStructureBlock> Blocks;

    [[nodiscard]] bool operator==(const PdfStructurePage &other) const = default;
};

// What the description says of the whole document; the exported pages follow it.
struct PdfStructure {
    QString Title;
    QString Author;
    int PageCount = 0; // of the whole document
    std::vector<PdfStructureBookmark> Bookmarks;

    [[nodiscard]] bool operator==(const PdfStructure &other) const = default;
};

namespace PdfExport {

// The structure is the whole document's title, author, page count and bookmark tree, then one entry for
// each exported page (their layouts, in export order, repeats kept).
[[nodiscard]] PdfStructure StructureHead(const PdfDocument &document);
[[nodiscard]] PdfStructurePage StructurePage(const PdfPageLayout &layout);
[[nodiscard]] PdfStructureBookmark Bookmark(const PdfOutlineItem &item);

} // namespace PdfExport

namespace PdfExportJson {

// The structure as indented UTF-8 JSON, written as the pages are met, in this order: the document's
// members before its pages, each page (first for the first one), and the closing, whose form depends on
// whether any page was written. camelCase names in declaration order, absent values left out, two spaces
// a level, CR LF line ends and no line end after the closing brace; whole numbers without a decimal point
// and every character outside ASCII as a \u escape.
[[nodiscard]] QByteArray Opening(const PdfStructure &head);
[[nodiscard]] QByteArray Page(const PdfStructurePage &page, bool first);
[[nodiscard]] QByteArray Closing(bool anyPages);

} // namespace PdfExportJson

} // namespace quorin::pdfengine::conversion
