/*
 * Answers what lies under a point of a page by scanning the given links or objects, keeping no
 * state and returning a copy of the match or none.
 */
#include "app/Content/ContentHits.h"

#include <algorithm>

namespace lumivelle::content::ContentHits {

using quorin::pdfengine::PdfContentObject;
using quorin::pdfengine::PdfLinkInfo;

std::optional<PdfLinkInfo> LinkAt(const std::vector<PdfLinkInfo> &links, double x, double y)
{
    // The search runs from the back of the list, so the first match is the last listed link.
    const auto hit = std::find_if(links.crbegin(), links.crend(), [x, y](const PdfLinkInfo &link) {
        return link.Left <= x && x <= link.Right && link.Bottom <= y && y <= link.Top;
    });
    return hit == links.crend() ? std::nullopt : std::optional(*hit);
}

std::optional<PdfContentObject> ObjectAt(const std::vector<PdfContentObject> &objects, double x, double y)
{
    std::optional<PdfContentObject> best;
    double bestArea = 0;
    for (const PdfContentObject &object : objects) {
        if (object.Kind != QLatin1String("text") && object.Kind != QLatin1String("image")) {
            continue;
        }
        // With a margin of 2, a box from 100 to 200 accepts x from 98 to 202.
        if (x < object.Left - ObjectMargin || x > object.Right + ObjectMargin || y < object.Bottom - ObjectMargin
            || y > object.Top + ObjectMargin) {
            continue;
        }
        // The margin is left out of the area. A box of zero width or height has area 0 and so
        // beats one that has a real area.
        const double area = (object.Right - object.Left) * (object.Top - object.Bottom);
        // Strictly smaller only: among equal areas the first listed stays.
        if (!best || area < bestArea) {
            best = object;
            bestArea = area;
        }
    }
    return best;
}

} // namespace lumivelle::content::ContentHits
