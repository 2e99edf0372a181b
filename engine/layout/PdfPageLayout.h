#pragma once

#include "engine/PdfRect.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorin::pdfengine {

// One character as the layout analysis takes it, in the order PDFium lists a page's characters. A
// character without a usable box (a generated space or line break) has the zero rectangle; Size is 0
// when the font size is unknown.
struct PdfLayoutChar {
    QChar C;
    PdfRect Box;
    double Size = 0;

    [[nodiscard]] bool HasBox() const noexcept { return Box.Right - Box.Left > 0; }
    [[nodiscard]] bool operator==(const PdfLayoutChar &other) const = default;
};

struct PdfWord {
    QString Text;
    PdfRect Box;

    [[nodiscard]] bool operator==(const PdfWord &other) const = default;
};

// One line of text; Box is the union of its words' boxes (zero without words) and FontSize the median
// size of its characters.
struct PdfTextLine {
    QString Text;
    PdfRect Box;
    double FontSize = 0;
    std::vector<PdfWord> Words;

    [[nodiscard]] bool operator==(const PdfTextLine &other) const = default;
};

enum class PdfBlockKind : std::int32_t {
    Paragraph = 0,
    Heading = 1,
    Table = 2,
};

// A paragraph, heading or table in reading order. TableIndex is the block's position in
// PdfPageLayout::Tables for a table block and -1 otherwise.
struct PdfTextBlock {
    PdfBlockKind Kind = PdfBlockKind::Paragraph;
    QString Text;
    PdfRect Box;
    double FontSize = 0;
    int TableIndex = -1;

    [[nodiscard]] bool operator==(const PdfTextBlock &other) const = default;
};

// A table found on a page: its rows of cell texts, top row first.
struct PdfTable {
    PdfRect Box;
    std::vector<std::vector<QString>> Rows;

    // The largest number of cells in a row; 0 without rows.
    [[nodiscard]] int ColumnCount() const noexcept;
    [[nodiscard]] bool operator==(const PdfTable &other) const = default;
};

// The reading structure of one page. Width and Height are the page size as PDFium reports it.
struct PdfPageLayout {
    int Page = 0;
    double Width = 0;
    double Height = 0;
    std::vector<PdfTextLine> Lines;
    std::vector<PdfTextBlock> Blocks;
    std::vector<PdfTable> Tables;
    double BodySize = 10;

    [[nodiscard]] bool HasText() const noexcept { return !Lines.empty(); }
    [[nodiscard]] bool operator==(const PdfPageLayout &other) const = default;
};

} // namespace quorin::pdfengine
