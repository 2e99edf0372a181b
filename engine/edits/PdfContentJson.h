#pragma once

#include "engine/edits/PdfPageEdit.h"

#include <optional>

namespace quorin::pdfengine::PdfContentJson {

// The content edit as one JSON object with all ten members in a fixed order; an absent picture is
// written as an empty Base64 text, so it reads back as an empty picture.
[[nodiscard]] QString ToJson(const PdfContentEdit &edit);

// Nothing for the JSON null; throws InvalidDataException for text that is not a content edit.
[[nodiscard]] std::optional<PdfContentEdit> FromJson(const QString &json);

} // namespace quorin::pdfengine::PdfContentJson
