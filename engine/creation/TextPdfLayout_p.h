#pragma once

// The typesetter behind TextPdfWriter: measuring (fonts, shaping, line breaking), placing (blocks, pages,
// tables) and output. Shared by the typesetter's implementation files and its tests only.

#include "engine/creation/FontManager.h"
#include "engine/creation/TextPdfWriter_p.h"
#include "engine/creation/Typeface.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

class QIODevice;

namespace quorin::pdfengine::creation::TextPdfWriter {

// One shaped run in one typeface: glyphs in visual order, pen positions relative to the run's start on the
// baseline (y down), and per glyph the UTF-8 byte offset of its cluster in Text. The lists are shared by
// copies until one is changed, so that a word's kept shapes are copied cheaply at each occurrence.
struct Shape {
    TypefacePtr Typeface;
    QList<std::uint16_t> Glyphs;
    QList<QPointF> Points;
    QList<int> Clusters;
    float Width = 0;
    QString Text;
};

struct Piece {
    TextPdfWriter::Shape Shape;
    float Size = 0;
    Argb Color = Ink;
    std::optional<Argb> Background;
    bool Underline = false;
    bool Strike = false;
    int Level = 0; // bidirectional embedding level: odd levels run right to left
};

// Pieces set without a break between them, in logical order. Space is the width of the gap that follows the
// word; Tabs counts the tabs in that gap, which then reaches the next tab stops instead. SpaceGlyph is the
// shaped space drawn at the start of the gap, so that text extraction sees the words apart.
struct Word {
    std::vector<Piece> Pieces;
    float Width = 0;
    float Space = 0;
    int Tabs = 0;
    std::optional<Piece> SpaceGlyph;
};

struct Line {
    std::vector<TextPdfWriter::Word> Words;
    float Width = 0;
    float Height = 0;
    float Ascent = 0;
    bool RightToLeft = false;
};

// What is drawn: glyphs at absolute page positions on their baseline.
struct GlyphRun {
    TypefacePtr Typeface;
    float Size = 0;
    std::vector<std::uint16_t> Glyphs;
    std::vector<QPointF> Positions;
    QString Text;
    std::vector<int> Clusters;
    Argb Color = Ink;
    float Stretch = 1; // horizontal scale of the font: only an invisible glyph that carries text is stretched
};

// A filled rectangle measured from the page's top-left corner.
struct FilledRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    Argb Color = Ink;
};

struct Page {
    std::vector<GlyphRun> Runs;
    std::vector<FilledRect> Rects;    // beneath the text
    std::vector<FilledRect> Overlays; // above the text
};

// A stretch of a run's text (Bytes of UTF-8) and the number of glyphs that draw it.
struct TextCluster {
    int Bytes = 0;
    int Glyphs = 0;
};

struct RunText {
    QByteArray Text;
    std::vector<TextCluster> Clusters;
    bool Backward = false; // the run's cluster offsets fall: it runs right to left
};

// The text a run carries, in clusters. Extractors read glyphs in the order they are drawn, and read a
// right-to-left stretch of a line by reversing its characters one by one. So glyphs are drawn in visual
// order, left to right, and a right-to-left run (its cluster offsets falling from the first glyph to the
// last) carries its clusters in that order with the characters of each reversed: a lam-alef ligature or a
// letter with its marks then reads back in logical order. Offsets that neither rise nor fall through the
// text make the whole run one cluster.
[[nodiscard]] RunText TextOf(const GlyphRun &run);

// The face a run names, and its subset for embedding: nothing when HarfBuzz could not subset it.
struct FaceSubset {
    TypefacePtr Face;
    std::optional<QByteArray> Bytes;
};

using FaceSubsets = std::map<const Typeface *, FaceSubset>;

// Every face the pages draw with, subset to the glyphs and characters drawn.
[[nodiscard]] FaceSubsets SubsetFaces(const std::vector<Page> &pages);

// The document information a saved PDF carries: Title only when not empty, PDF dates ("D:...Z").
struct SavedInfo {
    QString Title;
    QByteArray Date;
};

// Writes the pages as a PDF of the typesetter's own making: page content written directly, each face
// embedded as a CID-keyed TrueType subset with its widths and a ToUnicode map, and text that no single
// glyph carries as ActualText. Nothing when the pages hold what only the general drawing path writes
// faithfully: a colour face, a face without TrueType outlines or without a subset, a stretched run, or
// right-to-left text that no single glyph carries (extractors read such spans out of order).
[[nodiscard]] std::optional<QByteArray> WriteDirect(
    const std::vector<Page> &pages, float width, float height, const FaceSubsets &faces, const SavedInfo &info);

// What a word's shaping depends on: its text, the face asked for, the size and the embedding level (-1 for
// none, when HarfBuzz guesses the direction).
struct ShapeKey {
    QString Text;
    TypefacePtr Face;
    float Size = 0;
    int Level = -1;

    friend bool operator==(const ShapeKey &, const ShapeKey &) = default;
};

inline size_t qHash(const ShapeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.Face.get(), key.Size, key.Level);
}

// Lays out one document on fixed-size pages and writes it once. Lengths are points, origin top-left, y down.
// Used by one thread at a time.
class Layout
{
public:
    static constexpr float CellPadding = 5;

    Layout(float width, float height, float margin, float size, QString family);
    ~Layout();
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;

    // Placing.
    void Add(const Block &block, bool markdown);
    void Background(const FilledRect &rect);
    void TextLine(const std::vector<Span> &spans, float size, const QString &family, float max, bool wrapAnywhere);
    void SetNoPageBreaks(bool value) { m_noPageBreaks = value; }
    [[nodiscard]] bool NoPageBreaks() const { return m_noPageBreaks; }
    // Writes the PDF of all pages to `output` and returns the page count. Throws IOException when the PDF
    // cannot be produced or written.
    int Save(QIODevice &output, const QString &title);

    // Measuring.
    [[nodiscard]] TypefacePtr Face(const QString &family, bool bold, bool italic);
    [[nodiscard]] TypefacePtr FaceFor(const TypefacePtr &face, char32_t rune);
    // `face`, or a fallback typeface that has every character of one grapheme cluster, so that a letter and
    // its marks, an emoji sequence or a keycap is drawn in one font.
    [[nodiscard]] TypefacePtr FaceForCluster(const TypefacePtr &face, const QString &cluster);
    // Without a level, HarfBuzz guesses the direction from the text; with one, odd levels are set right to
    // left.
    [[nodiscard]] std::vector<Shape> Shaped(
        const QString &word, const TypefacePtr &face, float size, std::optional<int> level = std::nullopt);
    [[nodiscard]] Shape ShapeRun(
        const QString &text, const TypefacePtr &face, float size, std::optional<int> level = std::nullopt) const;
    [[nodiscard]] static bool IsRightToLeft(const QString &text);
    [[nodiscard]] std::vector<Word> Words(const std::vector<Span> &spans, float size, const QString &family, bool wrapAnywhere);
    [[nodiscard]] std::vector<Word> SplitWord(const Word &word, float max);
    [[nodiscard]] std::vector<Line> WrapLine(const std::vector<Span> &spans, float max, float size, const QString &family,
                                             bool wrapAnywhere);

    [[nodiscard]] const std::vector<Page> &Pages() const { return m_pages; }
    [[nodiscard]] float Y() const { return m_y; }

    [[nodiscard]] static QStringList TextElements(const QString &text);

private:
    [[nodiscard]] Page &Current() { return m_pages.back(); }
    [[nodiscard]] float Bottom() const { return m_height - m_margin; }
    [[nodiscard]] float ContentWidth() const { return m_width - 2 * m_margin; }

    void Paragraph(const std::vector<Span> &spans, float size, float indent, const QString &bullet, bool keepWithNext,
                   bool wrapAnywhere);
    void Emit(const std::vector<Line> &lines, float left, float right, Align align);
    void EmitLine(const Line &line, float left, float right, float top, Align align);
    void PlacePieces(const std::vector<Piece> &pieces, float x, float baseline);
    void Decorate(const Piece &piece, float x, float baseline);
    void AddRun(GlyphRun run, float width);
    [[nodiscard]] GlyphRun TextCarrier(const GlyphRun &run, float width);
    void Table(const Block &block, bool markdown);
    struct TableGrid; // a table's cells, column widths and edges
    using RowLines = std::vector<std::vector<Line>>;
    [[nodiscard]] std::vector<float> ColumnWidths(const TableGrid &grid);
    [[nodiscard]] RowLines LayRow(const TableGrid &grid, size_t row);
    void DrawRow(const TableGrid &grid, const RowLines &cells, float height, bool header);
    void Ensure(float height);
    void NewPage();
    [[nodiscard]] std::vector<Span> Inline(const QString &text, const Format &format, bool markdown) const;
    [[nodiscard]] std::vector<Word> WordsOf(
        const std::vector<Span> &spans, float size, const QString &family, bool wrapAnywhere, bool rightToLeft);
    [[nodiscard]] const Shape &SpaceShape(const TypefacePtr &face, float size);
    [[nodiscard]] Piece StyleOf(const Format &format, float size, const QString &family);
    void AppendLevelRuns(Word &word, Piece style, const QString &text, qsizetype start, qsizetype end,
        const std::vector<std::uint8_t> &levels, qsizetype offset);
    [[nodiscard]] Line CloseLine(std::vector<Word> words, float width, float size, bool rightToLeft) const;
    [[nodiscard]] std::vector<Piece> PiecesOf(const Piece &style, const QString &text);
    // Shaped without the kept shapes: one run per stretch of clusters that one face draws.
    [[nodiscard]] std::vector<Shape> ShapedByFace(
        const QString &word, const TypefacePtr &face, float size, std::optional<int> level);

    float m_width;
    float m_height;
    float m_margin;
    float m_size;
    QString m_family;
    FontManager m_fonts;
    std::map<std::tuple<QString, bool, bool>, TypefacePtr> m_faces;
    std::map<std::tuple<QString, int, bool, QString>, TypefacePtr> m_fallbacks; // per character or cluster
    std::map<std::pair<const Typeface *, float>, Shape> m_spaces; // shaped once per face and size
    QHash<ShapeKey, std::vector<Shape>> m_shapes; // short words, shaped once each: prose repeats its words
    std::vector<Page> m_pages;
    float m_y;
    bool m_noPageBreaks = false;
};

} // namespace quorin::pdfengine::creation::TextPdfWriter
