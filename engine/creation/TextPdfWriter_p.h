#pragma once

// The typesetter's own model and parsers, shared by its implementation files and its tests only.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorin::pdfengine::creation::TextPdfWriter {

enum class Kind : std::int32_t { Paragraph = 0, Heading = 1, ListItem = 2, Quote = 3, Code = 4, Rule = 5, Space = 6, Table = 7 };

enum class Align : std::int32_t { Start = 0, Center = 1, End = 2 };

using Argb = std::uint32_t;

constexpr Argb Ink = 0xFF000000;
constexpr Argb GridColor = 0xFFC8CCD2;
constexpr Argb LinkColor = 0xFF1D4ED8;
constexpr Argb HighlightColor = 0xFFFFF06B;

// The style of a run of text; the default value is plain text drawn in Ink.
struct Format {
    bool Bold = false;
    bool Italic = false;
    bool Code = false;
    bool Underline = false;
    bool Strike = false;
    std::optional<Argb> Color;
    std::optional<Argb> Background;

    friend bool operator==(const Format &, const Format &) = default;
};

// A run of text in one format. A span whose text is exactly one line feed is a hard line break.
struct Span {
    QString Text;
    TextPdfWriter::Format Format;

    friend bool operator==(const Span &, const Span &) = default;
};

// One block of parsed text; Rows and Aligns are only used by tables.
struct Block {
    explicit Block(TextPdfWriter::Kind kind, QString text = {}, int level = 0, QString bullet = {})
        : Kind(kind)
        , Text(std::move(text))
        , Level(level)
        , Bullet(std::move(bullet))
    {
    }

    TextPdfWriter::Kind Kind = Kind::Paragraph;
    QString Text;
    int Level = 0;
    QString Bullet;
    std::vector<QStringList> Rows;
    std::vector<Align> Aligns;

    friend bool operator==(const Block &, const Block &) = default;
};

// Block parsers: they never fail; what they do not recognise becomes paragraph text.
[[nodiscard]] std::vector<Block> ParsePlain(const QString &text);
[[nodiscard]] std::vector<Block> ParseMarkdown(const QString &text);
// Cuts one table line into trimmed cells (at least one); "\|" is a literal bar.
[[nodiscard]] QStringList Cells(const QString &row);

// Inline parser for the text of one Markdown block; never fails.
[[nodiscard]] std::vector<Span> ParseInline(const QString &text, const Format &start);
[[nodiscard]] std::optional<Format> TagFormat(const QString &name, const QString &attributes, const Format &format);
[[nodiscard]] std::optional<QString> AttributeValue(const QString &attributes, const QString &name);
[[nodiscard]] std::optional<Argb> ParseColor(const QString &value);

// Shared compiled patterns, created on first use and immutable afterwards (safe from any thread).
[[nodiscard]] const QRegularExpression &HeadingPattern();
[[nodiscard]] const QRegularExpression &ListPattern();
[[nodiscard]] const QRegularExpression &TableSeparator();
[[nodiscard]] const QRegularExpression &LamAlefPattern();
[[nodiscard]] const QRegularExpression &LinkAt();
[[nodiscard]] const QRegularExpression &TagAt();
[[nodiscard]] const QRegularExpression &RgbPattern();

// Text helpers shared by the parsers and the layout.
[[nodiscard]] QString TrimEnd(const QString &text);
[[nodiscard]] QStringList SplitLines(const QString &text); // CR LF becomes LF, then split at LF

} // namespace quorin::pdfengine::creation::TextPdfWriter
