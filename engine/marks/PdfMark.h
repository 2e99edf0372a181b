#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine {

enum class PdfMarkKind : qint32 {
    TextBox = 0,
    Note = 1,
    Highlight = 2,
    Underline = 3,
    StrikeOut = 4,
    Ink = 5,
    Rectangle = 6,
    Ellipse = 7,
    Line = 8,
    Arrow = 9,
    Image = 10,
    Other = 11,
    Redact = 12,
};

// One comment in the thread under a mark.
struct PdfReply {
    QString Author;
    QString Date; // a display text, never parsed
    QString Text;
};

// One annotation of a page as the application shows and edits it. Coordinates are page space points;
// colours are 0xAARRGGBB with alpha 0 meaning "none" where a colour is optional. Every annotation the
// program writes carries this record as JSON under MarkKey, so it reads its own marks back losslessly.
// Copies are deep: every member is a value.
struct PdfMark {
    static constexpr const char *MarkKey = "LumivelleMark";

    QString Id;
    int Page = 0;
    PdfMarkKind Kind = PdfMarkKind::TextBox;
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    double Top = 0;
    quint32 Color = 0xFFE53935;
    quint32 Fill = 0;
    double Width = 2.0;
    QString Text;
    QString Font = QStringLiteral("Sans");
    double FontSize = 14.0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    double WrapWidth = 0;
    double MinHeight = 0;
    quint32 Border = 0;
    std::vector<std::vector<double>> Strokes;
    std::vector<double> Quads; // 8 numbers per quadrilateral, in QuadPoints order
    std::optional<QByteArray> ImageData;
    QString Author;
    std::vector<PdfReply> Replies;
    bool Foreign = false;

    // The annotation's /Contents: the text, then each reply as "— author, date: text", blank lines between.
    [[nodiscard]] QString ContentsText() const;
    [[nodiscard]] double BoxWidth() const { return Right - Left; }
    [[nodiscard]] double BoxHeight() const { return Top - Bottom; }

    void Offset(double dx, double dy);
    // Gives the mark a new rectangle and scales its strokes into it; quads stay as they are.
    void Resize(double left, double bottom, double right, double top);

    // Compact JSON with camel-case keys; members equal to their type's default are left out.
    [[nodiscard]] QString ToJson() const;
    // Nothing when the text is not valid JSON for the record.
    [[nodiscard]] static std::optional<PdfMark> FromJson(const QString &json);
};

[[nodiscard]] QString ToString(PdfMarkKind kind);

} // namespace quorin::pdfengine
