#pragma once

#include "engine/edits/PdfPageEdit.h"
#include "platform/core/Json.h"

#include <QString>

namespace quorin::pdfengine {

// The JSON form of a content edit, as it travels in the worker's edit list: one object with "page",
// "action", "index", "box", "text", "image" (Base64; an absent picture is written as ""), "dx", "dy",
// "uri" and "pages", always all ten, in that order.
namespace PdfContentJson {

[[nodiscard]] core::Json ToJson(const PdfContentEdit &edit);

// Builds the edit from "page" and sets the other members from their keys; an absent or null key
// leaves the member's default. "pages" is read for its shape only: a content edit always acts on its
// one page. Throws core::FormatException when a member has the wrong type or range, or the picture is
// not Base64.
[[nodiscard]] PdfContentEdit FromJson(const core::Json &json);

[[nodiscard]] QString Write(const PdfContentEdit &edit);
// Also FormatException for text that is not JSON.
[[nodiscard]] PdfContentEdit Read(const QString &text);

} // namespace PdfContentJson

} // namespace quorin::pdfengine
