#include "engine/layout/PdfLayoutBuilder.h"

#include "platform/core/Formatting.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorin::pdfengine {

int PdfTable::ColumnCount() const noexcept
{
    std::size_t most = 0;
    for (const auto &row : Rows) {
        most = std::max(most, row.size());
    }
    return static_cast<int>(most);
}

namespace PdfLayoutBuilder {

namespace {

// A line jumping back to the left by more than this many line heights starts a new line even when the
// heights overlap (the next column, or a table cell read out of order).
constexpr double backJumpHeights = 3;
// Words closer than this many font sizes belong to the same table cell.
constexpr double cellGap = 1.2;
// Cells align when an edge or the centre lies within max(cellTolerance x size, minCellTolerance).
constexpr double cellTolerance = 1.2;
constexpr double minCellTolerance = 6;
// Rows of a table are at most this many font sizes apart.
constexpr double rowGap = 2.5;
// A line joins the block above when the sizes differ by at most max(minSizeSlack, sizeSlack x size),
// the gap is below blockGap x size and the line does not start more than riseSlack x size above it.
constexpr double minSizeSlack = 0.6;
constexpr double sizeSlack = 0.1;
constexpr double blockGap = 0.9;
constexpr double riseSlack = 0.2;

PdfRect Union(const PdfRect &a, const PdfRect &b)
{
    return PdfRect{std::min(a.Left, b.Left), std::min(a.Bottom, b.Bottom), std::max(a.Right, b.Right),
                   std::max(a.Top, b.Top)};
}

bool OnSameLine(const PdfRect &a, const PdfRect &b)
{
    const double overlap = std::min(a.Top, b.Top) - std::max(a.Bottom, b.Bottom);
    const double ha = a.Top - a.Bottom;
    const double hb = b.Top - b.Bottom;
    return overlap > SameLineOverlap * std::min(ha, hb) && b.Left > a.Left - backJumpHeights * ha;
}

// The upper median of the sizes of the boxed characters, DefaultSize when none has a size.
double MedianSize(const std::vector<PdfLayoutChar> &chars)
{
    std::vector<double> sizes;
    for (const PdfLayoutChar &c : chars) {
        if (c.HasBox() && c.Size > 0) {
            sizes.push_back(c.Size);
        }
    }
    if (sizes.empty()) {
        return DefaultSize;
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes[sizes.size() / 2];
}

// Collects the words of one line while its text is written.
class LineWriter
{
public:
    void AddSpace()
    {
        Flush();
        if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char(' '))) {
            m_text += QLatin1Char(' ');
        }
    }

    void Add(const PdfLayoutChar &c)
    {
        m_text += c.C;
        m_word += c.C;
        if (c.HasBox()) {
            m_wordBox = m_wordBox ? Union(*m_wordBox, c.Box) : c.Box;
        }
    }

    // A word none of whose characters has a box keeps its text in the line but is not listed.
    void Flush()
    {
        if (!m_word.isEmpty() && m_wordBox) {
            m_words.push_back(PdfWord{m_word, *m_wordBox});
        }
        m_word.clear();
        m_wordBox.reset();
    }

    [[nodiscard]] bool InWord() const { return !m_word.isEmpty(); }

    [[nodiscard]] PdfTextLine Finish(double fontSize)
    {
        Flush();
        PdfRect box;
        if (!m_words.empty()) {
            box = m_words.front().Box;
            for (const PdfWord &word : m_words) {
                box = Union(box, word.Box);
            }
        }
        return PdfTextLine{m_text.trimmed(), box, fontSize, std::move(m_words)};
    }

private:
    QString m_text;
    QString m_word;
    std::optional<PdfRect> m_wordBox;
    std::vector<PdfWord> m_words;
};

PdfTextLine MakeLine(const std::vector<PdfLayoutChar> &chars)
{
    const double median = MedianSize(chars);
    LineWriter writer;
    std::optional<double> lastRight; // right edge of the last boxed character
    for (const PdfLayoutChar &c : chars) {
        if (c.HasBox() && lastRight && c.Box.Left - *lastRight > WordGap * median && writer.InWord()) {
            writer.AddSpace();
        }
        if (c.C.isSpace()) {
            writer.AddSpace();
            continue;
        }
        writer.Add(c);
        if (c.HasBox()) {
            lastRight = c.Box.Right;
        }
    }
    return writer.Finish(median);
}

std::vector<PdfTextLine> Lines(const std::vector<PdfLayoutChar> &chars)
{
    std::vector<PdfTextLine> lines;
    std::vector<PdfLayoutChar> current;
    std::optional<PdfRect> lastBox;
    const auto close = [&] {
        const bool hasInk = std::any_of(current.begin(), current.end(), [](const PdfLayoutChar &c) {
            return !c.C.isSpace();
        });
        if (hasInk) {
            lines.push_back(MakeLine(current));
        }
        current.clear();
        lastBox.reset();
    };
    for (const PdfLayoutChar &c : chars) {
        if (c.C == QLatin1Char('\n') || c.C == QLatin1Char('\r')) {
            close();
            continue;
        }
        if (c.HasBox()) {
            if (lastBox && !OnSameLine(*lastBox, c.Box)) {
                close();
            }
            lastBox = c.Box;
        }
        current.push_back(c);
    }
    close();
    return lines;
}

double HalfPoint(double size)
{
    return core::RoundHalfToEven(size * 2) / 2;
}

// The size, to the half point, that carries the most text; the first such size in line order on a tie.
double BodySize(const std::vector<PdfTextLine> &lines)
{
    std::vector<std::pair<double, qsizetype>> weights; // in order of first appearance
    for (const PdfTextLine &line : lines) {
        const double size = HalfPoint(line.FontSize);
        const auto found = std::find_if(weights.begin(), weights.end(), [size](const auto &w) {
            return w.first == size;
        });
        if (found == weights.end()) {
            weights.emplace_back(size, line.Text.size());
        } else {
            found->second += line.Text.size();
        }
    }
    double body = DefaultSize;
    qsizetype heaviest = -1;
    for (const auto &[size, weight] : weights) {
        if (weight > heaviest) {
            body = size;
            heaviest = weight;
        }
    }
    return body;
}

struct Cell {
    QString Text;
    PdfRect Box;
};

std::vector<Cell> Cells(const PdfTextLine &line)
{
    std::vector<Cell> cells;
    for (const PdfWord &word : line.Words) {
        if (!cells.empty() && word.Box.Left - cells.back().Box.Right <= cellGap * line.FontSize) {
            cells.back().Text += QLatin1Char(' ') + word.Text;
            cells.back().Box = Union(cells.back().Box, word.Box);
        } else {
            cells.push_back(Cell{word.Text, word.Box});
        }
    }
    return cells;
}

bool Aligned(const std::vector<Cell> &upper, const std::vector<Cell> &lower, double size)
{
    const double tolerance = std::max(cellTolerance * size, minCellTolerance);
    for (std::size_t k = 0; k < upper.size() && k < lower.size(); ++k) {
        const PdfRect &a = upper[k].Box;
        const PdfRect &b = lower[k].Box;
        const double centre = (a.Left + a.Right) / 2 - (b.Left + b.Right) / 2;
        if (std::abs(a.Left - b.Left) >= tolerance && std::abs(a.Right - b.Right) >= tolerance
            && std::abs(centre) >= tolerance) {
            return false;
        }
    }
    return true;
}

// Whether line j continues the table run that line j - 1 belongs to.
bool ContinuesTable(const std::vector<PdfTextLine> &lines, const std::vector<std::vector<Cell>> &cells, std::size_t j)
{
    const PdfTextLine &above = lines[j - 1];
    const PdfTextLine &line = lines[j];
    return cells[j].size() == cells[j - 1].size() && Aligned(cells[j - 1], cells[j], line.FontSize)
        && above.Box.Bottom - line.Box.Top < rowGap * line.FontSize && line.Box.Top < above.Box.Top;
}

// Finds the tables; returns each line's table index, -1 for lines outside every table.
std::vector<int> Tables(const std::vector<PdfTextLine> &lines, std::vector<PdfTable> &tables)
{
    std::vector<int> tableOf(lines.size(), -1);
    std::vector<std::vector<Cell>> cells;
    cells.reserve(lines.size());
    for (const PdfTextLine &line : lines) {
        cells.push_back(Cells(line));
    }
    std::size_t i = 0;
    while (i < lines.size()) {
        std::size_t j = i + 1;
        if (cells[i].size() >= 2) {
            while (j < lines.size() && ContinuesTable(lines, cells, j)) {
                ++j;
            }
        }
        if (cells[i].size() < 2 || j - i < static_cast<std::size_t>(MinTableRows)) {
            ++i;
            continue;
        }
        PdfTable table{lines[i].Box, {}};
        for (std::size_t k = i; k < j; ++k) {
            table.Box = Union(table.Box, lines[k].Box);
            std::vector<QString> row;
            for (const Cell &cell : cells[k]) {
                row.push_back(cell.Text);
            }
            table.Rows.push_back(std::move(row));
            tableOf[k] = static_cast<int>(tables.size());
        }
        tables.push_back(std::move(table));
        i = j;
    }
    return tableOf;
}

QString TableText(const PdfTable &table)
{
    QStringList rows;
    for (const auto &row : table.Rows) {
        rows.append(QStringList(row.begin(), row.end()).join(QLatin1Char('\t')));
    }
    return rows.join(QLatin1Char('\n'));
}

// Joins the text of a block and its next line; a word broken by a hyphen at the line end is rejoined
// when the next line goes on in lower case.
QString JoinText(const QString &a, const QString &b)
{
    if (a.size() >= 2 && a.endsWith(QLatin1Char('-')) && a.at(a.size() - 2).isLetter() && !b.isEmpty()
        && b.front().isLower()) {
        return a.chopped(1) + b;
    }
    return a + QLatin1Char(' ') + b;
}

bool IsHeading(const PdfTextLine &line, double bodySize)
{
    return line.FontSize >= HeadingScale * bodySize && line.Text.size() <= MaxHeadingLength;
}

bool JoinsBlock(const PdfTextBlock &last, const PdfTextLine &line, bool heading)
{
    const double s = line.FontSize;
    return last.Kind != PdfBlockKind::Table && (last.Kind == PdfBlockKind::Heading) == heading
        && std::abs(last.FontSize - s) <= std::max(minSizeSlack, sizeSlack * s)
        && last.Box.Bottom - line.Box.Top < blockGap * s && line.Box.Top < last.Box.Top + riseSlack * s
        && (!heading || last.Text.size() < MaxHeadingLength);
}

std::vector<PdfTextBlock> Blocks(const std::vector<PdfTextLine> &lines, const std::vector<int> &tableOf,
                                 const std::vector<PdfTable> &tables, double bodySize)
{
    std::vector<PdfTextBlock> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PdfTextLine &line = lines[i];
        const int table = tableOf[i];
        if (table >= 0) {
            if (blocks.empty() || blocks.back().TableIndex != table) {
                const PdfTable &found = tables[static_cast<std::size_t>(table)];
                blocks.push_back(PdfTextBlock{PdfBlockKind::Table, TableText(found), found.Box, line.FontSize, table});
            }
            continue;
        }
        const bool heading = IsHeading(line, bodySize);
        const bool previousInText = i > 0 && tableOf[i - 1] < 0;
        if (!blocks.empty() && previousInText && JoinsBlock(blocks.back(), line, heading)) {
            PdfTextBlock &last = blocks.back();
            last.Text = JoinText(last.Text, line.Text);
            last.Box = Union(last.Box, line.Box);
            continue;
        }
        blocks.push_back(PdfTextBlock{heading ? PdfBlockKind::Heading : PdfBlockKind::Paragraph, line.Text, line.Box,
                                      line.FontSize, -1});
    }
    return blocks;
}

} // namespace

PdfPageLayout Build(int page, double width, double height, const std::vector<PdfLayoutChar> &chars)
{
    PdfPageLayout layout;
    layout.Page = page;
    layout.Width = width;
    layout.Height = height;
    layout.Lines = Lines(chars);
    layout.BodySize = BodySize(layout.Lines);
    const std::vector<int> tableOf = Tables(layout.Lines, layout.Tables);
    layout.Blocks = Blocks(layout.Lines, tableOf, layout.Tables, layout.BodySize);
    return layout;
}

} // namespace PdfLayoutBuilder

} // namespace quorin::pdfengine
