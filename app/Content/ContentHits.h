#pragma once

#include "engine/content/PdfContentObject.h"
#include "engine/links/PdfLinkInfo.h"

#include <optional>
#include <vector>

namespace lumivelle::content::ContentHits {

// How far (points) outside its box a text or picture object still takes a press.
constexpr double ObjectMargin = 2;

// The link whose rectangle holds the point (PDF points, edges included); of several, the last listed,
// which lies on top.
[[nodiscard]] std::optional<quorin::pdfengine::PdfLinkInfo> LinkAt(
    const std::vector<quorin::pdfengine::PdfLinkInfo> &links, double x, double y);

// The text or picture object whose box grown by ObjectMargin holds the point: the one of smallest area, the
// first listed among equal areas, so that an object inside another can be reached. Paths, shadings, forms
// and other objects are never chosen.
[[nodiscard]] std::optional<quorin::pdfengine::PdfContentObject> ObjectAt(
    const std::vector<quorin::pdfengine::PdfContentObject> &objects, double x, double y);

} // namespace lumivelle::content::ContentHits
