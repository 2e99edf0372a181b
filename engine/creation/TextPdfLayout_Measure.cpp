// Measuring half of the layout: faces, per-character fallback, shaping, words and line breaking.

#include "engine/creation/TextPdfLayout_p.h"

#include "engine/creation/Typeface_p.h"

#include "platform/core/Errors.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <memory>

namespace quorin::pdfengine::creation::TextPdfWriter {

namespace {

struct BufferDeleter {
    void operator()(hb_buffer_t *buffer) const { hb_buffer_destroy(buffer); }
};

// The roles of the program's families, each with the names tried in order: the common Windows faces first,
// then the faces that play the same part on Linux.
std::vector<QString> Candidates(const QString &family)
{
    static const std::vector<std::pair<QString, std::vector<QString>>> families = {
        {QStringLiteral("Sans"),
         {QStringLiteral("Segoe UI"), QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans"),
          QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans")}},
        {QStringLiteral("Serif"),
         {QStringLiteral("Georgia"), QStringLiteral("Times New Roman"), QStringLiteral("Cambria"),
          QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif"), QStringLiteral("Noto Serif")}},
        {QStringLiteral("Mono"),
         {QStringLiteral("Consolas"), QStringLiteral("Cascadia Mono"), QStringLiteral("Courier New"),
          QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono")}},
        {QStringLiteral("Hand"),
         {QStringLiteral("Segoe Script"), QStringLiteral("Ink Free"), QStringLiteral("Segoe Print"),
          QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue")}},
    };
    for (const auto &[name, names] : families) {
        if (name.compare(family, Qt::CaseInsensitive) == 0) {
            return names;
        }
    }
    return {family};
}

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
    const std::vector<QString> candidates = Candidates(family);
    TypefacePtr face;
    for (const QString &candidate : candidates) {
        // A face that fontconfig substitutes for a missing family does not count.
        const TypefacePtr match = m_fonts.MatchFamily(candidate, weight, italic);
        if (match && std::find(candidates.begin(), candidates.end(), match->FamilyName()) != candidates.end()) {
            face = match;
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
    if (rune < 0x20 || face->HasGlyph(rune) || QChar::isSpace(rune)) {
        return face;
    }
    const auto key = std::make_tuple(face->FamilyName(), face->Weight(), face->Italic(), rune);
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

std::vector<Shape> Layout::Shaped(const QString &word, const TypefacePtr &face, float size)
{
    std::vector<Shape> shapes;
    TypefacePtr runFace;
    qsizetype runStart = 0;
    ForEachRune(word, [&](char32_t rune, qsizetype at, qsizetype) {
        TypefacePtr wanted = FaceFor(face, rune);
        if (runFace && wanted != runFace) {
            shapes.push_back(ShapeRun(word.mid(runStart, at - runStart), runFace, size));
            runStart = at;
        }
        runFace = std::move(wanted);
    });
    if (runFace) {
        shapes.push_back(ShapeRun(word.mid(runStart), runFace, size));
    }
    return shapes;
}

Shape Layout::ShapeRun(const QString &text, const TypefacePtr &face, float size) const
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    hb_buffer_add_utf8(buffer.get(), utf8.constData(), int(utf8.size()), 0, int(utf8.size()));
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(face->Handles().HbFont, buffer.get(), nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
    const float scale = size / float(ShapingScale);
    Shape shape{face, {}, {}, {}, 0, text};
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

float Layout::SpaceWidth(const TypefacePtr &face, float size)
{
    const auto key = std::make_pair(face.get(), size);
    if (const auto found = m_spaces.find(key); found != m_spaces.end()) {
        return found->second;
    }
    const float width = WidthOf(Shaped(QStringLiteral(" "), face, size));
    m_spaces.emplace(key, width);
    return width;
}

std::vector<Piece> Layout::PiecesOf(const Piece &style, const QString &text)
{
    std::vector<Piece> pieces;
    for (Shape &shape : Shaped(text, style.Shape.Typeface, style.Size)) {
        Piece piece = style;
        piece.Shape = std::move(shape);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<Word> Layout::Words(const std::vector<Span> &spans, float size, const QString &family, bool wrapAnywhere)
{
    std::vector<Word> words;
    Word building;
    float lastSpace = 0;
    const auto close = [&](float space) {
        if (!building.Pieces.empty()) {
            building.Space = space;
            words.push_back(std::move(building));
            building = Word();
        }
    };
    for (const Span &span : spans) {
        const Format &format = span.Format;
        Piece style;
        style.Shape.Typeface = format.Code ? Face(QStringLiteral("Mono"), format.Bold, format.Italic)
                                           : Face(family, format.Bold, format.Italic);
        style.Size = format.Code ? 0.92f * size : size;
        style.Color = format.Color.value_or(Ink);
        style.Background = format.Background ? format.Background : (format.Code ? std::optional<Argb>(0xFFEEF0F3) : std::nullopt);
        style.Underline = format.Underline;
        style.Strike = format.Strike;
        const QStringList parts = wrapAnywhere ? QStringList{span.Text} : span.Text.split(u' ');
        for (qsizetype p = 0; p < parts.size(); ++p) {
            if (p > 0) {
                lastSpace = SpaceWidth(style.Shape.Typeface, style.Size);
                close(lastSpace);
            }
            if (parts.at(p).isEmpty()) {
                continue;
            }
            for (Piece &piece : PiecesOf(style, parts.at(p))) {
                building.Width += piece.Shape.Width;
                building.Pieces.push_back(std::move(piece));
            }
        }
    }
    close(lastSpace);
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
            const float width = WidthOf(Shaped(buffer + grapheme, piece.Shape.Typeface, piece.Size));
            if (!buffer.isEmpty() && total + width > max) {
                append(piece, buffer);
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
            if (!current.empty() && current.back().Space + width + word.Width > max) {
                lines.push_back(CloseLine(std::move(current), width, size, rightToLeft));
                current.clear();
                width = 0;
            }
            width += (current.empty() ? 0 : current.back().Space) + word.Width;
            current.push_back(std::move(word));
        };
        for (Word &word : Words(hardLine, size, family, wrapAnywhere)) {
            if (word.Width > max) {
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

bool Layout::HasLigature(const QString &text)
{
    return LamAlefPattern().match(text).hasMatch();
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
