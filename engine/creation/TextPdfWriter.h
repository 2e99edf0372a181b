#pragma once

#include "engine/creation/TextPdfRequest.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stop_token>

class QIODevice;

namespace quorin::pdfengine::creation {

// The engine's own typesetter: plain text or Markdown in, a searchable PDF with subset fonts out.
namespace TextPdfWriter {

// Typesets a whole document and writes the PDF to `output`; returns the page count. The page and font
// sizes are checked before anything is parsed; nothing reaches `output` before the PDF is complete, so a
// cancellation (OperationCanceledException, checked between blocks) or an error leaves it untouched.
[[nodiscard]] int Write(const TextPdfRequest &request, QIODevice &output, std::stop_token cancellation = {});

// Typesets a short text into a one-page PDF whose page is exactly the box: `width` and `height` receive the
// box size, which is also the page size. Never rejects a size: the font size is clamped to 2..500 and the
// padding to 0..100; a `wrapWidth` of 0 or less means lines do not wrap. Colours are 0xAARRGGBB; a
// background or border whose alpha is 0 is not drawn. The text colour's alpha is the text's opacity.
[[nodiscard]] QByteArray RenderBox(const QString &text, const QString &family, double fontSize, std::uint32_t argb,
                                   bool bold, bool italic, bool underline, std::uint32_t backgroundArgb,
                                   double padding, double &width, double &height, double wrapWidth = 0,
                                   double minHeight = 0, std::uint32_t borderArgb = 0);

// The installed family that text in `family` is set in: for the program's roles ("Sans", "Serif", "Mono",
// "Hand"), the first of the role's families that is installed under its own name, else the sans-serif
// face; any other name is looked up the same way. Lets a preview show the face the PDF will carry.
// Throws InvalidOperationException when no usable font is installed.
[[nodiscard]] QString FamilyOf(const QString &family);

} // namespace TextPdfWriter

} // namespace quorin::pdfengine::creation
