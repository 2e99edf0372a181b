// Measuring half of the layout: faces, per-character fallback, shaping, words and line breaking.

#include "engine/creation/TextPdfLayout_p.h"

#include "engine/creation/Bidi.h"
#include "engine/creation/FontRoles.h"
#include "engine/creation/Typeface_p.h"

#include "platform/core/Errors.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

struct BufferDeleter {
    void operator()(hb_buffer_t *buffer) const { hb_buffer_destroy(buffer); }
};


// Walks a text by Unicode scalar values; an unpaired surrogate reads as U+FFFD.
template<typename Visit>
void ForEachRune(const QString &text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2);
            i += 2;
        } else {
            visit(c.isSurrogate() ? char32_t(0xFFFD) : char32_t(c.unicode()), i, 1);
            i += 1;
        }
    }
}

// Calls visit(start, length) for each grapheme cluster. Text below U+0300 holds no cluster of more than one
// unit that matters here, which spares most prose the boundary finder.
template<typename Visit>
void ForEachCluster(const QString &text, Visit visit)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0300; })) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            visit(i, qsizetype(1));
        }
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start) {
            visit(start, end - start);
        }
        start = end;
    }
}

// Float sums of the same widths, taken in another order, differ in their last bits: a word that was measured
// to fit must still fit.
constexpr float fitTolerance = 0.01f;

// Tab stops lie every four spaces' width from the start of a line; in code, every four columns.
constexpr int tabColumns = 4;

// Selectors only ask for a glyph variant: a face without them still draws the cluster.
bool IsVariantSelector(char32_t rune)
{
    return (rune >= 0xFE00 && rune <= 0xFE0F) || (rune >= 0xE0100 && rune <= 0xE01EF);
}

constexpr char16_t emojiPresentation = 0xFE0F;

bool Covers(const Typeface &face, char32_t rune)
{
    return rune < 0x20 || face.HasGlyph(rune) || QChar::isSpace(rune);
}

// Code keeps its columns: each tab becomes the spaces up to the next multiple of four columns, counted in
// grapheme clusters from the start of the line.
std::vector<Span> ExpandTabs(std::vector<Span> spans)
{
    if (std::none_of(spans.begin(), spans.end(), [](const Span &span) { return span.Text.contains(u'\t'); })) {
        return spans;
    }
    int column = 0;
    for (Span &span : spans) {
        QString expanded;
        ForEachCluster(span.Text, [&](qsizetype at, qsizetype length) {
            if (span.Text.at(at) == u'\t') {
                const int fill = tabColumns - column % tabColumns;
                expanded += QString(fill, u' ');
                column += fill;
            } else {
                expanded += span.Text.mid(at, length);
                ++column;
            }
        });
        span.Text = expanded;
    }
    return spans;
}

// The gap after the last word of a line that is `width` wide so far: a space, or up to the tab stops.
float GapAfter(const Word &word, float width)
{
    const float stop = float(tabColumns) * word.Space;
    if (word.Tabs == 0 || stop <= 0) {
        return word.Space;
    }
    return (std::floor(width / stop) + float(word.Tabs)) * stop - width;
}

bool IsStrongRightToLeft(char32_t rune)
{
    return (rune >= 0x0590 && rune <= 0x08FF) || (rune >= 0xFB1D && rune <= 0xFDFF) || (rune >= 0xFE70 && rune <= 0xFEFF);
}

float WidthOf(const std::vector<Shape> &shapes)
{
    float width = 0;
    for (const Shape &shape : shapes) {
        width += shape.Width;
    }
    return width;
}

float LargestSize(const std::vector<Word> &words, float fallback)
{
    float largest = 0;
    bool any = false;
    for (const Word &word : words) {
        for (const Piece &piece : word.Pieces) {
            largest = any ? std::max(largest, piece.Size) : piece.Size;
            any = true;
        }
    }
    return any ? largest : fallback;
}

std::vector<std::vector<Span>> HardLines(const std::vector<Span> &spans)
{
    std::vector<std::vector<Span>> lines(1);
    for (const Span &span : spans) {
        if (span.Text == u"\n") {
            lines.emplace_back();
        } else {
            lines.back().push_back(span);
        }
    }
    return lines;
}

} // namespace

TypefacePtr Layout::Face(const QString &family, bool bold, bool italic)
{
    const auto key = std::make_tuple(family, bold, italic);
    if (const auto found = m_faces.find(key); found != m_faces.end()) {
        return found->second;
    }
    const int weight = bold ? 700 : 400;
    const std::vector<QString> candidates = FontRoles::Candidates(family);
    TypefacePtr face;
    for (const QString &candidate : candidates) {
        // A face that fontconfig substitutes for a missing family does not count, even when it is a later
        // candidate: otherwise the machine's alias rules, not the order of the list, would pick the face.
        face = m_fonts.MatchExactFamily(candidate, weight, italic);
        if (face) {
            break;
        }
    }
    if (!face) {
        face = family == u"Sans" ? m_fonts.MatchFamily(QStringLiteral("sans-serif"), weight, italic)
                                 : Face(QStringLiteral("Sans"), bold, italic);
    }
    if (!face) {
        throw core::InvalidOperationException(QStringLiteral("No usable font is installed."));
    }
    m_faces.emplace(key, face);
    return face;
}

TypefacePtr Layout::FaceFor(const TypefacePtr &face, char32_t rune)
{
    if (Covers(*face, rune)) {
        return face;
    }
    const auto key = std::make_tuple(face->FamilyName(), face->Weight(), face->Italic(), QString::fromUcs4(&rune, 1));
    if (const auto found = m_fallbacks.find(key); found != m_fallbacks.end()) {
        return found->second;
    }
    TypefacePtr fallback = m_fonts.MatchCharacter(face->FamilyName(), face->Weight(), face->Italic(), rune);
    if (!fallback) {
        fallback = face;
    }
    m_fallbacks.emplace(key, fallback);
    return fallback;
}

TypefacePtr Layout::FaceForCluster(const TypefacePtr &face, const QString &cluster)
{
    std::u32string needed;
    ForEachRune(cluster, [&needed](char32_t rune, qsizetype, qsizetype) {
        if (!IsVariantSelector(rune)) {
            needed.push_back(rune);
        }
    });
    // A cluster that asks for emoji presentation (a keycap, a heart made emoji) goes to the emoji font when
    // one has it, even where the text face has a plain glyph.
    const bool emoji = cluster.contains(QChar(emojiPresentation));
    if (needed.empty()) {
        return face;
    }
    if (!emoji && needed.size() == 1) {
        return FaceFor(face, needed.front());
    }
    if (!emoji && std::all_of(needed.begin(), needed.end(), [&face](char32_t rune) { return Covers(*face, rune); })) {
        return face;
    }
    const auto key = std::make_tuple(face->FamilyName(), face->Weight(), face->Italic(), cluster);
    if (const auto found = m_fallbacks.find(key); found != m_fallbacks.end()) {
        return found->second;
    }
    TypefacePtr fallback
        = emoji ? m_fonts.MatchCharacters(QStringLiteral("emoji"), face->Weight(), face->Italic(), needed) : nullptr;
    if (fallback && !fallback->HasColorGlyphs()) {
        fallback = nullptr; // no emoji font: the text face's own glyphs do
    }
    if (!fallback
        && std::all_of(needed.begin(), needed.end(), [&face](char32_t rune) { return Covers(*face, rune); })) {
        fallback = face;
    }
    if (!fallback) {
        fallback = m_fonts.MatchCharacters(face->FamilyName(), face->Weight(), face->Italic(), needed);
    }
    // No face has the whole cluster: its base character decides, as for a lone character.
    if (!fallback) {
        fallback = FaceFor(face, needed.front());
    }
    m_fallbacks.emplace(key, fallback);
    return fallback;
}

std::vector<Shape> Layout::Shaped(const QString &word, const TypefacePtr &face, float size, std::optional<int> level)
{
    // A word is shaped on its own, without its neighbours, so its shapes depend on the key alone. Long words
    // (and the growing prefixes that split them) are not kept; the whole set is dropped when it grows large.
    constexpr qsizetype longestKept = 40;
    constexpr qsizetype mostKept = 1 << 16;
    if (word.size() > longestKept) {
        return ShapedByFace(word, face, size, level);
    }
    ShapeKey key {word, face, size, level.value_or(-1)};
    if (const auto found = m_shapes.constFind(key); found != m_shapes.cend()) {
        return *found;
    }
    std::vector<Shape> shapes = ShapedByFace(word, face, size, level);
    if (m_shapes.size() >= mostKept) {
        m_shapes.clear();
    }
    m_shapes.insert(std::move(key), shapes);
    return shapes;
}

std::vector<Shape> Layout::ShapedByFace(
    const QString &word, const TypefacePtr &face, float size, std::optional<int> level)
{
    std::vector<Shape> shapes;
    TypefacePtr runFace;
    qsizetype runStart = 0;
    ForEachCluster(word, [&](qsizetype at, qsizetype length) {
        const QChar first = word.at(at);
        TypefacePtr wanted = length == 1 && !first.isSurrogate() ? FaceFor(face, first.unicode())
                                                                 : FaceForCluster(face, word.mid(at, length));
        if (runFace && wanted != runFace) {
            shapes.push_back(ShapeRun(word.mid(runStart, at - runStart), runFace, size, level));
            runStart = at;
        }
        runFace = std::move(wanted);
    });
    if (runFace) {
        shapes.push_back(ShapeRun(word.mid(runStart), runFace, size, level));
    }
    return shapes;
}

Shape Layout::ShapeRun(const QString &text, const TypefacePtr &face, float size, std::optional<int> level) const
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    hb_buffer_add_utf8(buffer.get(), utf8.constData(), int(utf8.size()), 0, int(utf8.size()));
    if (level) {
        hb_buffer_set_direction(buffer.get(), *level % 2 != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    }
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(face->Handles().HbFont, buffer.get(), nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
    const float scale = size / float(face->Handles().Scale);
    Shape shape {face, {}, {}, {}, 0, text};
    shape.Glyphs.reserve(count);
    shape.Points.reserve(count);
    shape.Clusters.reserve(count);
    float pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        shape.Glyphs.push_back(std::uint16_t(infos[i].codepoint));
        shape.Clusters.push_back(int(infos[i].cluster));
        shape.Points.emplace_back(pen + float(positions[i].x_offset) * scale, -float(positions[i].y_offset) * scale);
        pen += float(positions[i].x_advance) * scale;
    }
    shape.Width = pen;
    return shape;
}

bool Layout::IsRightToLeft(const QString &text)
{
    std::optional<bool> decided;
    ForEachRune(text, [&](char32_t rune, qsizetype, qsizetype) {
        if (decided) {
            return;
        }
        if (IsStrongRightToLeft(rune)) {
            decided = true;
        } else if (QChar::isLetter(rune)) {
            decided = false;
        }
    });
    return decided.value_or(false);
}

const Shape &Layout::SpaceShape(const TypefacePtr &face, float size)
{
    const auto key = std::make_pair(face.get(), size);
    if (const auto found = m_spaces.find(key); found != m_spaces.end()) {
        return found->second;
    }
    std::vector<Shape> shapes = Shaped(QStringLiteral(" "), face, size);
    Shape space = shapes.empty() ? Shape {face, {}, {}, {}, 0, QStringLiteral(" ")} : std::move(shapes.front());
    return m_spaces.emplace(key, std::move(space)).first->second;
}

std::vector<Piece> Layout::PiecesOf(const Piece &style, const QString &text)
{
    std::vector<Piece> pieces;
    for (Shape &shape : Shaped(text, style.Shape.Typeface, style.Size, style.Level)) {
        Piece piece = style;
        piece.Shape = std::move(shape);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<Word> Layout::Words(const std::vector<Span> &spans, float size, const QString &family, bool wrapAnywhere)
{
    QString whole;
    for (const Span &span : spans) {
        whole += span.Text;
    }
    return WordsOf(spans, size, family, wrapAnywhere, IsRightToLeft(whole));
}

Piece Layout::StyleOf(const Format &format, float size, const QString &family)
{
    Piece style;
    style.Shape.Typeface = format.Code ? Face(QStringLiteral("Mono"), format.Bold, format.Italic)
                                       : Face(family, format.Bold, format.Italic);
    style.Size = format.Code ? 0.92f * size : size;
    style.Color = format.Color.value_or(Ink);
    style.Background
        = format.Background ? format.Background : (format.Code ? std::optional<Argb>(0xFFEEF0F3) : std::nullopt);
    style.Underline = format.Underline;
    style.Strike = format.Strike;
    return style;
}

// Appends text[start, end) to `word`, cut where the bidirectional level changes, so that every piece runs in
// one direction. `levels` are those of the hard line, whose text starts `offset` units before `text`.
void Layout::AppendLevelRuns(Word &word, Piece style, const QString &text, qsizetype start, qsizetype end,
    const std::vector<std::uint8_t> &levels, qsizetype offset)
{
    while (start < end) {
        const std::uint8_t level = levels[size_t(offset + start)];
        qsizetype stop = start + 1;
        while (stop < end && levels[size_t(offset + stop)] == level) {
            ++stop;
        }
        style.Level = level;
        for (Piece &piece : PiecesOf(style, text.mid(start, stop - start))) {
            word.Width += piece.Shape.Width;
            word.Pieces.push_back(std::move(piece));
        }
        start = stop;
    }
}

// Words of one hard line. Spaces and tabs separate words (unless wrapping anywhere, where tabs become spaces
// to the next tab stop instead); a run of them closes the word before it once, with the width of its first
// space, and leading ones vanish.
std::vector<Word> Layout::WordsOf(
    const std::vector<Span> &input, float size, const QString &family, bool wrapAnywhere, bool rightToLeft)
{
    const std::vector<Span> spans = wrapAnywhere ? ExpandTabs(input) : input;
    QString whole;
    for (const Span &span : spans) {
        whole += span.Text;
    }
    const std::vector<std::uint8_t> levels = Bidi::Levels(whole, rightToLeft);
    std::vector<Word> words;
    Word building;
    Word gap; // the gap under way: its first space's width and glyph, and its tabs
    bool inGap = false;
    float lastSpace = 0;
    const auto close = [&](float space, int tabs, std::optional<Piece> glyph) {
        if (!building.Pieces.empty()) {
            building.Space = space;
            building.Tabs = tabs;
            building.SpaceGlyph = std::move(glyph);
            words.push_back(std::move(building));
            building = Word();
        }
    };
    qsizetype offset = 0;
    for (const Span &span : spans) {
        const Piece style = StyleOf(span.Format, size, family);
        const QString &text = span.Text;
        qsizetype partStart = 0;
        const auto addPart = [&](qsizetype end) {
            if (end == partStart) {
                return;
            }
            if (inGap) {
                close(gap.Space, gap.Tabs, gap.SpaceGlyph);
                inGap = false;
            }
            AppendLevelRuns(building, style, text, partStart, end, levels, offset);
        };
        for (qsizetype i = 0; i < text.size() && !wrapAnywhere; ++i) {
            const QChar c = text.at(i);
            if (c != u' ' && c != u'\t') {
                continue;
            }
            addPart(i);
            partStart = i + 1;
            const Shape &space = SpaceShape(style.Shape.Typeface, style.Size);
            lastSpace = space.Width;
            if (!inGap) {
                Piece glyph = style;
                glyph.Shape = space;
                glyph.Background.reset();
                glyph.Underline = glyph.Strike = false;
                glyph.Level = levels[size_t(offset + i)];
                gap = Word {{}, 0, space.Width, 0, std::move(glyph)};
                inGap = true;
            }
            gap.Tabs += c == u'\t' ? 1 : 0;
        }
        addPart(text.size());
        offset += text.size();
    }
    close(lastSpace, 0, std::nullopt);
    return words;
}

std::vector<Word> Layout::SplitWord(const Word &word, float max)
{
    std::vector<Word> fragments;
    Word fragment;
    float total = 0;
    const auto append = [&](const Piece &piece, const QString &text) {
        for (Piece &part : PiecesOf(piece, text)) {
            fragment.Width += part.Shape.Width;
            total += part.Shape.Width;
            fragment.Pieces.push_back(std::move(part));
        }
    };
    for (const Piece &piece : word.Pieces) {
        QString buffer;
        for (const QString &grapheme : TextElements(piece.Shape.Text)) {
            const float width = WidthOf(Shaped(buffer + grapheme, piece.Shape.Typeface, piece.Size, piece.Level));
            // A fragment holding earlier pieces is closed too, also when this piece has nothing placed yet:
            // a word made of one-grapheme pieces still splits.
            if ((!buffer.isEmpty() || !fragment.Pieces.empty()) && total + width > max + fitTolerance) {
                if (!buffer.isEmpty()) {
                    append(piece, buffer);
                }
                fragments.push_back(std::move(fragment));
                fragment = Word();
                buffer.clear();
                total = 0;
            }
            buffer += grapheme;
        }
        if (!buffer.isEmpty()) {
            append(piece, buffer);
        }
    }
    if (!fragment.Pieces.empty()) {
        fragment.Space = word.Space;
        fragment.Tabs = word.Tabs;
        fragment.SpaceGlyph = word.SpaceGlyph;
        fragments.push_back(std::move(fragment));
    }
    return fragments;
}

Line Layout::CloseLine(std::vector<Word> words, float width, float size, bool rightToLeft) const
{
    const float largest = LargestSize(words, size);
    return Line{std::move(words), width, 1.35f * largest, 1.05f * largest, rightToLeft};
}

std::vector<Line> Layout::WrapLine(const std::vector<Span> &spans, float max, float size, const QString &family,
                                   bool wrapAnywhere)
{
    QString whole;
    for (const Span &span : spans) {
        whole += span.Text;
    }
    const bool rightToLeft = IsRightToLeft(whole);
    const std::vector<std::vector<Span>> hardLines = HardLines(spans);
    std::vector<Line> lines;
    for (const std::vector<Span> &hardLine : hardLines) {
        std::vector<Word> current;
        float width = 0;
        const auto place = [&](Word word) {
            const float gap = current.empty() ? 0 : GapAfter(current.back(), width);
            if (!current.empty() && gap + width + word.Width > max + fitTolerance) {
                lines.push_back(CloseLine(std::move(current), width, size, rightToLeft));
                current.clear();
                width = 0;
            } else if (!current.empty()) {
                current.back().Space = gap; // a tab's gap is known only now that the line is
                width += gap;
            }
            width += word.Width;
            current.push_back(std::move(word));
        };
        for (Word &word : WordsOf(hardLine, size, family, wrapAnywhere, rightToLeft)) {
            if (word.Width > max + fitTolerance) {
                for (Word &fragment : SplitWord(word, max)) {
                    place(std::move(fragment));
                }
            } else {
                place(std::move(word));
            }
        }
        if (!current.empty() || hardLines.size() > 1) {
            lines.push_back(CloseLine(std::move(current), width, size, rightToLeft));
        }
    }
    return lines;
}

QStringList Layout::TextElements(const QString &text)
{
    QStringList elements;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start) {
            elements.append(text.mid(start, end - start));
        }
        start = end;
    }
    return elements;
}

} // namespace quorin::pdfengine::creation::TextPdfWriter
