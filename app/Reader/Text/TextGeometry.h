#pragma once

#include "engine/PdfRect.h"

#include <QChar>
#include <QString>

#include <vector>

namespace quorin::pdfengine {
struct PdfPageText;
struct PdfPoint;
} // namespace quorin::pdfengine

namespace lumivelle::reader {

// A half-open range [Start, End) of character indexes of a page text.
struct TextSpan {
    int Start = 0;
    int End = 0;

    [[nodiscard]] bool operator==(const TextSpan &other) const = default;
};

// Where a point falls in a page's characters, and which characters a word, a line or a range covers.
// Every point and rectangle is in PDF points; characters whose box has no positive width (generated
// spaces and line breaks) are never hit and never drawn.
namespace TextGeometry {

// Above this score (distance right or left plus four times the distance up or down) a strict caret
// search finds nothing: the press was not on text.
constexpr double StrictCaretScore = 24;

// The caret nearest to point: before the nearest character, or after it when point lies right of its
// middle. -1 without a box, or in strict mode when the nearest box is too far.
[[nodiscard]] int CaretAt(const quorin::pdfengine::PdfPageText &text, quorin::pdfengine::PdfPoint point, bool strict);
// The character under point (1 point of tolerance), else the strict caret clamped to the last character;
// -1 when neither.
[[nodiscard]] int CharAt(const quorin::pdfengine::PdfPageText &text, quorin::pdfengine::PdfPoint point);
// Letters, digits, combining marks, the apostrophes, the underscore and the zero-width joiners.
[[nodiscard]] bool IsWordChar(QChar c);
// The word around index, or just that character when it is not a word character; empty outside the text.
[[nodiscard]] TextSpan WordAt(const QString &text, int index);
// The line around index, without its line breaks; empty outside the text.
[[nodiscard]] TextSpan LineAt(const QString &text, int index);
// The two boxes overlap vertically by more than half the smaller height.
[[nodiscard]] bool SameLine(const quorin::pdfengine::PdfRect &a, const quorin::pdfengine::PdfRect &b);
// One rectangle per line of the characters start .. end - 1.
[[nodiscard]] std::vector<quorin::pdfengine::PdfRect> LineRects(
    const quorin::pdfengine::PdfPageText &text, int start, int end);

} // namespace TextGeometry

} // namespace lumivelle::reader
