#pragma once

#include "engine/PdfRect.h"
#include "engine/writing/PdfObject.h"

#include <QString>

#include <memory>

// The fonts of a designed form and the appearances of its check boxes and radio buttons.
namespace quorin::pdfengine::formdesign {

// The form's text font "Helv" (Helvetica, WinAnsiEncoding), always a direct dictionary.
[[nodiscard]] std::shared_ptr<writing::PdfDictionary> Helvetica();
// The form's symbol font "ZaDb" (ZapfDingbats), always a direct dictionary.
[[nodiscard]] std::shared_ptr<writing::PdfDictionary> ZapfDingbats();

// A number inside a content stream or a "DA" string: the shortest text that reads back as the same value.
[[nodiscard]] QString ContentNumber(double value);

// The content of an empty button of the rectangle's size: a white box with a grey-blue one-point
// border, or a circle of the same colours when round.
[[nodiscard]] QString Outline(const PdfRect &rect, bool round);
// The off appearance: the outline alone.
[[nodiscard]] std::shared_ptr<writing::PdfStream> Box(const PdfRect &rect, bool round);
// The on appearance: the outline with a ZapfDingbats check mark (square) or dot (round) centred in it.
[[nodiscard]] std::shared_ptr<writing::PdfStream> Mark(const PdfRect &rect, bool round);

} // namespace quorin::pdfengine::formdesign
