// Placing half of the layout: blocks, lines, pieces, tables and page breaks.

#include "engine/creation/TextPdfLayout_p.h"

#include "engine/creation/Bidi.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

// Turns parsed blocks into positioned rectangles and glyph runs on a list of pages. Add picks
// spacing and style for a block, Paragraph and Table wrap its text into lines, and EmitLine orders
// a line's pieces and merges them into runs. All of them share the pen height m_y, which grows
// down the page, and the last step of placing a line or row is to move it on. Room must be secured
// with Ensure or NewPage before anything is drawn, since drawing goes to the current page and does
// not itself check the height.
constexpr Argb quoteText = 0xFF4B5563;
constexpr Argb quoteBar = 0xFFD0D5DD;
constexpr Argb codeText = 0xFF1F2937;
constexpr Argb codeBand = 0xFFF3F4F6;
constexpr float gridLine = 0.6f;

// With a body size of 10 the levels give 20, 16, 13 and 11; a level outside 1 to 3 takes the last.
float HeadingSize(int level, float s)
{
    switch (level) {
    case 1:
        return 2 * s;
    case 2:
        return 1.6f * s;
    case 3:
        return 1.3f * s;
    default:
        return 1.1f * s;
    }
}

float WidestLine(const std::vector<Line> &lines)
{
    float widest = 0;
    for (const Line &line : lines) {
        widest = std::max(widest, line.Width);
    }
    return widest;
}

float TotalHeight(const std::vector<Line> &lines)
{
    return std::accumulate(lines.begin(), lines.end(), 0.0f, [](float sum, const Line &line) { return sum + line.Height; });
}

// Shares the available width out when the natural widths do not fit: every column keeps its widest word
// (capped), and the rest goes to the columns in proportion to how much more they would like.
std::vector<float> FitColumns(const std::vector<float> &natural, std::vector<float> minimum, float available)
{
    const float columns = float(natural.size());
    if (std::accumulate(natural.begin(), natural.end(), 0.0f) <= available) {
        return natural;
    }
    // The cap stops one very long word from claiming nearly all the width: with three columns in
    // 300, a minimum of 500 becomes 200.
    for (float &m : minimum) {
        m = std::min(m, 2 * available / columns);
    }
    // Capped minimums can still add up to more than the available width, so the spare is held at
    // zero instead of going negative.
    const float spare = std::max(0.0f, available - std::accumulate(minimum.begin(), minimum.end(), 0.0f));
    std::vector<float> desire(natural.size());
    for (size_t c = 0; c < natural.size(); ++c) {
        desire[c] = std::max(0.0f, natural[c] - minimum[c]);
    }
    const float desires = std::accumulate(desire.begin(), desire.end(), 0.0f);
    std::vector<float> widths(natural.size());
    for (size_t c = 0; c < natural.size(); ++c) {
        // Example: natural widths 100 and 300, minimums 50 and 150, 300 available. The spare is
        // 100 and the desires are 50 and 150, so the widths become 75 and 225. The test on desires
        // avoids dividing by zero.
        widths[c] = minimum[c] + (desires > 0 ? spare * desire[c] / desires : spare / columns);
    }
    // Shrinks the columns only when the minimums alone overflow: three columns capped at 200 in a
    // width of 300 are scaled by 0.5 to 100 each. The factor never exceeds 1, so nothing is
    // widened here.
    const float scale = std::min(1.0f, available / std::accumulate(widths.begin(), widths.end(), 0.0f));
    for (float &w : widths) {
        w *= scale;
    }
    return widths;
}

float RowHeight(const std::vector<std::vector<Line>> &cells)
{
    float tallest = 0;
    for (const std::vector<Line> &lines : cells) {
        tallest = std::max(tallest, TotalHeight(lines));
    }
    return tallest + 2 * Layout::CellPadding;
}

} // namespace

// Starts with one empty page and the pen at its top margin, so drawing can begin without a call to
// NewPage.
Layout::Layout(float width, float height, float margin, float size, QString family)
    : m_width(width)
    , m_height(height)
    , m_margin(margin)
    , m_size(size)
    , m_family(std::move(family))
    , m_pages(1)
    , m_y(margin)
{
}

Layout::~Layout() = default;

void Layout::Background(const FilledRect &rect)
{
    Current().Rects.push_back(rect);
}

void Layout::TextLine(const std::vector<Span> &spans, float size, const QString &family, float max, bool wrapAnywhere)
{
    Emit(WrapLine(spans, max, size, family, wrapAnywhere), m_margin, m_width - m_margin, Align::Start);
}

// Breaks the page only when the pen has left the top margin. Content taller than a whole page is
// therefore placed at the top and runs over, instead of leaving an empty page behind.
void Layout::Ensure(float height)
{
    if (!m_noPageBreaks && m_y + height > Bottom() && m_y > m_margin) {
        NewPage();
    }
}

// Growing the vector may move the pages in memory, so a reference to a page, its Rects or its
// Overlays must not be kept across this call.
void Layout::NewPage()
{
    m_pages.emplace_back();
    m_y = m_margin;
}

std::vector<Span> Layout::Inline(const QString &text, const Format &format, bool markdown) const
{
    return markdown ? ParseInline(text, format) : std::vector<Span>{{text, format}};
}

void Layout::Add(const Block &block, bool markdown)
{
    const float s = m_size;
    // The start height and page count let the quote and code cases tell, after Paragraph returns,
    // whether the block stayed on one page.
    const float yBefore = m_y;
    const size_t pagesBefore = m_pages.size();
    switch (block.Kind) {
    case Kind::Paragraph:
        Paragraph(Inline(block.Text, {}, markdown), s, 0, {}, false, false);
        m_y += 0.6f * s;
        break;
    case Kind::Heading: {
        Format bold;
        bold.Bold = true;
        // Levels 1 and 2 get a full body size of space above, but only half of that at the top of
        // a page; deeper levels get half everywhere.
        m_y += (block.Level <= 2 && m_y > m_margin) ? s : 0.5f * s;
        Paragraph(Inline(block.Text, bold, markdown), HeadingSize(block.Level, s), 0, {}, true, false);
        m_y += 0.3f * s;
        break;
    }
    case Kind::ListItem:
        // Level 0 is indented by 18 and level 2 by 54; the bullet hangs in that indent.
        Paragraph(Inline(block.Text, {}, markdown), s, 18.0f * float(block.Level + 1), block.Bullet, false, false);
        m_y += 0.2f * s;
        break;
    case Kind::Quote: {
        Format grey;
        grey.Color = quoteText;
        Paragraph(Inline(block.Text, grey, markdown), s, 16, {}, false, false);
        // After a page break yBefore belongs to an earlier page than m_y, so the two no longer
        // describe one rectangle and the bar is left out. It is drawn before the gap is added, so
        // it ends with the text.
        if (m_pages.size() == pagesBefore) {
            Current().Rects.push_back({m_margin, yBefore, m_margin + 3, m_y, quoteBar});
        }
        m_y += 0.5f * s;
        break;
    }
    case Kind::Code: {
        Format code;
        code.Code = true;
        code.Color = codeText;
        code.Background = codeBand;
        // An empty code line is set as a single space so that Paragraph has text to lay out. No
        // gap is added after a code block, so the band of the next one starts exactly where this
        // one ends.
        Paragraph({{block.Text.isEmpty() ? QStringLiteral(" ") : block.Text, code}}, s, 8, {}, false, true);
        if (m_pages.size() == pagesBefore) {
            // Beneath everything else, so consecutive code lines read as one band.
            Current().Rects.insert(Current().Rects.begin(), {m_margin, yBefore, m_width - m_margin, m_y, codeBand});
        }
        break;
    }
    case Kind::Rule:
        Ensure(s);
        Current().Rects.push_back({m_margin, m_y + 0.4f * s, m_width - m_margin, m_y + 0.4f * s + 0.75f, GridColor});
        m_y += s;
        break;
    case Kind::Space:
        m_y += 0.6f * s;
        break;
    case Kind::Table:
        Table(block, markdown);
        m_y += 0.6f * s;
        break;
    }
}

void Layout::Paragraph(const std::vector<Span> &spans, float size, float indent, const QString &bullet, bool keepWithNext,
                       bool wrapAnywhere)
{
    // The wrapping width runs from the indented left edge to the right margin: a page width of
    // 595, a margin of 50 and an indent of 18 leave 477.
    const float max = (m_width - m_margin) - (indent + m_margin);
    const std::vector<Line> lines = WrapLine(spans, max, size, m_family, wrapAnywhere);
    // Text that yields no lines still takes up the height of one, 13.5 at size 10.
    if (lines.empty()) {
        Ensure(size);
        m_y += 1.35f * size;
        return;
    }
    const Line &first = lines.front();
    // The break has to come before the bullet is placed, so that the bullet and the first line
    // share a page; Emit then finds room for that line and does not break again. A heading asks
    // for three times its line height, so that it is not left alone at the foot of a page.
    Ensure(keepWithNext ? 3 * first.Height : first.Height);
    if (!bullet.isEmpty()) {
        Ensure(first.Height);
        Piece style;
        style.Shape.Typeface = Face(m_family, false, false);
        style.Size = size;
        std::vector<Piece> marker = PiecesOf(style, bullet);
        const float width = std::accumulate(marker.begin(), marker.end(), 0.0f,
                                            [](float sum, const Piece &piece) { return sum + piece.Shape.Width; });
        // The marker ends 6 units before the text: with margin 50, indent 18 and a marker 5 wide
        // it starts at 57 and ends at 62, while the text starts at 68. For a right-to-left first
        // line it starts 6 units beyond the right text edge, in the margin.
        const float x = first.RightToLeft ? m_width - m_margin + 6 : indent + m_margin - width - 6;
        PlacePieces(marker, x, m_y + first.Ascent);
    }
    Emit(lines, indent + m_margin, m_width - m_margin, Align::Start);
}

void Layout::Emit(const std::vector<Line> &lines, float left, float right, Align align)
{
    for (const Line &line : lines) {
        // Room is checked line by line, so a paragraph may continue on the next page; m_y is read
        // only after a possible break.
        Ensure(line.Height);
        EmitLine(line, left, right, m_y, align);
        m_y += line.Height;
    }
}

namespace {

// Counts the bytes without building the encoded text: an ASCII letter adds 1, "é" 2, "€" 3 and a
// surrogate pair 4. Cluster offsets are shifted by these lengths, so they must count bytes and not
// UTF-16 units.
int Utf8Length(const QString &text)
{
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            length += 4;
            ++i;
        } else {
            length += c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
        }
    }
    return length;
}

// A run under way on a line: neighbouring pieces of one face, size, colour and level, in visual order.
struct RunBuilder {
    GlyphRun Run;
    int Level = 0;
    // The pen position at the run's left end, from which EmitLine works out the run's width.
    float Start = 0;
    int Bytes = 0; // the UTF-8 length of Run.Text

    // Takes only the style from the piece; its glyphs and text enter the run through Append.
    RunBuilder(const Piece &piece, float x)
        : Run {piece.Shape.Typeface, piece.Size, {}, {}, {}, {}, piece.Color}
        , Level(piece.Level)
        , Start(x)
    { }

    // Underline, strike-through and background do not split a run, because Decorate draws them for
    // each piece separately.
    [[nodiscard]] bool Takes(const Piece &piece) const
    {
        return Run.Typeface == piece.Shape.Typeface && Run.Size == piece.Size && Run.Color == piece.Color
            && Level == piece.Level;
    }

    // Appends a piece set at (x, baseline). A right-to-left run keeps its text in logical order, so a piece
    // to the right of what it holds comes before it in the text.
    void Append(const Piece &piece, float x, float baseline)
    {
        const Shape &shape = piece.Shape;
        Run.Glyphs.insert(Run.Glyphs.end(), shape.Glyphs.begin(), shape.Glyphs.end());
        for (const QPointF &point : shape.Points) {
            // Shape points are relative to the piece; adding the pen position and baseline makes
            // them page coordinates.
            Run.Positions.emplace_back(point.x() + x, point.y() + baseline);
        }
        const int length = Utf8Length(shape.Text);
        if (piece.Level % 2 == 0) {
            // Text is added at the end, so the new offsets move past the bytes already held: after
            // "ab", the clusters 0 and 1 of "cd" become 2 and 3.
            for (const int cluster : shape.Clusters) {
                Run.Clusters.push_back(cluster + Bytes);
            }
            Run.Text += shape.Text;
        } else {
            // Text is added in front, so the offsets already held move instead. A run with
            // clusters 2 and 0 that takes a two-byte letter with cluster 0 ends with 4, 2, 0.
            // TextOf recognises such falling offsets as a backward run.
            for (int &cluster : Run.Clusters) {
                cluster += length;
            }
            Run.Clusters.insert(Run.Clusters.end(), shape.Clusters.begin(), shape.Clusters.end());
            Run.Text.prepend(shape.Text);
        }
        // Updated last, because the left-to-right branch needs the length from before this piece.
        Bytes += length;
    }
};

} // namespace

void Layout::EmitLine(const Line &line, float left, float right, float top, Align align)
{
    const float free = right - left - line.Width;
    const float offset = align == Align::Center ? free / 2 : (align == Align::End ? free : 0);
    const float baseline = top + line.Ascent;
    // The line's pieces and the gaps between its words, in logical order with their levels, are reordered by
    // the bidirectional algorithm and set from the left; a right-to-left line is flush with `right` when
    // start-aligned.
    struct Item {
        const Piece *Drawn; // nothing for a gap without a glyph
        float Width;
    };
    std::vector<Item> items;
    std::vector<std::uint8_t> levels;
    const std::uint8_t lineLevel = line.RightToLeft ? 1 : 0;
    for (size_t w = 0; w < line.Words.size(); ++w) {
        const Word &word = line.Words[w];
        // A gap comes from the word before it, so the space after the last word of a line is not
        // set.
        if (w > 0) {
            const Word &before = line.Words[w - 1];
            const Piece *glyph = before.SpaceGlyph ? &*before.SpaceGlyph : nullptr;
            items.push_back({glyph, before.Space});
            // A gap without a glyph has no level of its own and takes the line's. Every item needs
            // exactly one level, since VisualOrder's results index the items.
            levels.push_back(glyph ? std::uint8_t(glyph->Level) : lineLevel);
        }
        for (const Piece &piece : word.Pieces) {
            items.push_back({&piece, piece.Shape.Width});
            levels.push_back(std::uint8_t(piece.Level));
        }
    }
    // Neighbouring pieces of one face, size, colour and level become one run: fewer, longer runs keep the
    // PDF small and quick to write.
    std::optional<RunBuilder> run;
    float x = line.RightToLeft ? right - offset - line.Width : left + offset;
    for (const int index : Bidi::VisualOrder(levels)) {
        const Item &item = items[size_t(index)];
        // A gap without a glyph only moves the pen. The open run can continue past it because its
        // positions are absolute.
        if (item.Drawn) {
            const Piece &piece = *item.Drawn;
            Decorate(piece, x, baseline);
            if (run && !run->Takes(piece)) {
                // The width is the pen's travel since the run began, gaps included. The reset is
                // needed because the builder's run has just been moved away.
                AddRun(std::move(run->Run), x - run->Start);
                run.reset();
            }
            if (!run) {
                run.emplace(piece, x);
            }
            run->Append(piece, x, baseline);
        }
        x += item.Width;
    }
    if (run) {
        AddRun(std::move(run->Run), x - run->Start);
    }
}

// Sets the pieces from left to right in the order given, without reordering or merging: each
// becomes its own run. Paragraph uses it for bullets.
void Layout::PlacePieces(const std::vector<Piece> &pieces, float x, float baseline)
{
    for (const Piece &piece : pieces) {
        Decorate(piece, x, baseline);
        RunBuilder run(piece, x);
        run.Append(piece, x, baseline);
        AddRun(std::move(run.Run), piece.Shape.Width);
        x += piece.Shape.Width;
    }
}

// The background beneath a piece and its underline and strike-through above the text.
void Layout::Decorate(const Piece &piece, float x, float baseline)
{
    Page &page = Current();
    const float s = piece.Size;
    const float w = piece.Shape.Width;
    if (piece.Background) {
        // At size 10 on a baseline of 100 the background reaches from 90.5 to 102.8, all measured
        // downwards.
        page.Rects.push_back({x, baseline - 0.95f * s, x + w, baseline + 0.28f * s, *piece.Background});
    }
    // Lines grow with the text, 0.6 at size 10, but never get thinner than 0.5.
    const float thickness = std::max(0.5f, 0.06f * s);
    if (piece.Underline) {
        page.Overlays.push_back({x, baseline + 0.12f * s, x + w, baseline + 0.12f * s + thickness, piece.Color});
    }
    if (piece.Strike) {
        page.Overlays.push_back({x, baseline - 0.3f * s, x + w, baseline - 0.3f * s + thickness, piece.Color});
    }
}

void Layout::AddRun(GlyphRun run, float width)
{
    // Besides keeping empty runs off the page, this guarantees TextCarrier a first glyph position
    // to read.
    if (run.Glyphs.empty()) {
        return;
    }
    if (run.Typeface->HasColorGlyphs()) {
        // The carrier must be made before the run is moved into the page below.
        Current().Runs.push_back(TextCarrier(run, width));
    }
    Current().Runs.push_back(std::move(run));
}

// Colour glyphs reach the PDF as pictures without text, so an invisible glyph of the text face (its space),
// stretched over the run's width, carries the run's text at the same place for extraction and search.
GlyphRun Layout::TextCarrier(const GlyphRun &run, float width)
{
    const TypefacePtr face = Face(m_family, false, false);
    const Shape &space = SpaceShape(face, run.Size);
    // One glyph with one cluster at offset 0 stands for the whole text, placed where the run's
    // first glyph is.
    GlyphRun carrier {face, run.Size, {}, {run.Positions.front()}, run.Text, {0}, run.Color};
    carrier.Glyphs = {space.Glyphs.empty() ? std::uint16_t(0) : space.Glyphs.front()};
    // A run 60 wide over a space 3 wide gives a stretch of 20; without a positive width on both
    // sides the glyph keeps its normal width. Draw applies the factor horizontally only.
    carrier.Stretch = space.Width > 0 && width > 0 ? width / space.Width : 1;
    return carrier;
}

// Filled in stages by Table: ColumnWidths needs the source and cell size, LayRow needs Widths, and
// DrawRow needs Edges. It refers to the block without owning it, so the block must outlive the
// grid.
struct Layout::TableGrid {
    const Block &Source;
    bool Markdown;
    float CellSize;
    std::vector<float> Widths;
    // One entry more than there are columns: widths 75 and 225 from a margin of 50 give 50, 125
    // and 350.
    std::vector<float> Edges; // column boundaries from the left edge of the table to its right edge

    [[nodiscard]] size_t Columns() const { return Source.Aligns.size(); }

    // Header cells start bold; without Markdown every cell is one plain span.
    [[nodiscard]] std::vector<Span> Cell(size_t row, size_t column) const
    {
        // The column count comes from the alignments, so each row must hold at least that many
        // cells.
        const QString &text = Source.Rows[row].at(qsizetype(column));
        Format format;
        format.Bold = row == 0;
        return Markdown ? ParseInline(text, format) : std::vector<Span>{{text, Format()}};
    }
};

std::vector<float> Layout::ColumnWidths(const TableGrid &grid)
{
    std::vector<float> natural(grid.Columns(), 0);
    std::vector<float> minimum(grid.Columns(), 0);
    for (size_t r = 0; r < grid.Source.Rows.size(); ++r) {
        for (size_t c = 0; c < grid.Columns(); ++c) {
            const std::vector<Span> spans = grid.Cell(r, c);
            // The huge limit stands for no wrapping, which gives the width the cell would like to
            // have.
            const float widest = WidestLine(WrapLine(spans, 100000, grid.CellSize, m_family, false));
            natural[c] = std::max(natural[c], widest + 2 * CellPadding);
            float widestWord = 0;
            for (const Word &word : Words(spans, grid.CellSize, m_family, false)) {
                widestWord = std::max(widestWord, word.Width);
            }
            // Padding is counted on both sides here because LayRow takes it off again before
            // wrapping.
            minimum[c] = std::max(minimum[c], widestWord + 2 * CellPadding);
        }
    }
    return FitColumns(natural, std::move(minimum), ContentWidth());
}

Layout::RowLines Layout::LayRow(const TableGrid &grid, size_t row)
{
    RowLines cells;
    for (size_t c = 0; c < grid.Columns(); ++c) {
        // The floor of 4 keeps the wrapping width positive when a column is hardly wider than its
        // padding.
        cells.push_back(WrapLine(grid.Cell(row, c), std::max(4.0f, grid.Widths[c] - 2 * CellPadding), grid.CellSize, m_family, false));
    }
    return cells;
}

// The caller must have made room already and passes the height from RowHeight; no page break
// happens here.
void Layout::DrawRow(const TableGrid &grid, const RowLines &cells, float height, bool header)
{
    const float t = m_y;
    const float right = grid.Edges.back();
    if (header) {
        Current().Rects.push_back({m_margin, t, right, t + height, codeBand});
    }
    for (size_t c = 0; c < grid.Columns(); ++c) {
        float top = t + CellPadding;
        for (const Line &line : cells[c]) {
            EmitLine(line, grid.Edges[c] + CellPadding, grid.Edges[c + 1] - CellPadding, top, grid.Source.Aligns[c]);
            top += line.Height;
        }
    }
    std::vector<FilledRect> &overlays = Current().Overlays;
    if (header) {
        // Only the header draws a line along its top. Other rows rely on the bottom line of the
        // row above, which on a new page is the repeated header.
        overlays.push_back({m_margin, t, right, t + gridLine, GridColor});
    }
    overlays.push_back({m_margin, t + height - gridLine, right, t + height, GridColor});
    for (const float x : grid.Edges) {
        // Column lines are centred on their edges, so the outer two reach half a line width beyond
        // the table.
        overlays.push_back({x - gridLine / 2, t, x + gridLine / 2, t + height, GridColor});
    }
    // Leaves the pen at the row's lower edge, where the next row starts without a gap.
    m_y = t + height;
}

void Layout::Table(const Block &block, bool markdown)
{
    if (block.Aligns.empty() || block.Rows.empty()) {
        return;
    }
    // The edges begin with the left margin; the loop below adds each width to the last edge.
    TableGrid grid{block, markdown, 0.95f * m_size, {}, {m_margin}};
    grid.Widths = ColumnWidths(grid);
    for (const float w : grid.Widths) {
        grid.Edges.push_back(grid.Edges.back() + w);
    }
    const RowLines header = LayRow(grid, 0);
    const float headerHeight = RowHeight(header);
    // Asks for room for the header and as much again, so that a header is not placed at the very
    // foot of a page.
    Ensure(2 * headerHeight);
    DrawRow(grid, header, headerHeight, true);
    for (size_t r = 1; r < block.Rows.size(); ++r) {
        const RowLines row = LayRow(grid, r);
        const float height = RowHeight(row);
        // A row is never split: it moves whole to a new page, under a repeated header.
        if (!m_noPageBreaks && m_y + height > Bottom() && m_y > m_margin) {
            // The break is made here and not through Ensure, because the header has to be drawn
            // again when it happens. Its wrapped lines hold no page position, so they are reused
            // as they are. A row too tall even for the new page is still drawn below the header.
            NewPage();
            DrawRow(grid, header, headerHeight, true);
        }
        DrawRow(grid, row, height, false);
    }
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
