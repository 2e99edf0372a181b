/*
 * Holds the table of standard paper sizes, in portrait, and looks them up by name. The table is
 * built on the first call and shared afterwards.
 */
#include "engine/PdfPaperSize.h"

#include <algorithm>

namespace quorin::pdfengine {

const std::vector<PdfPaperSize> &PdfPaperSize::Standard()
{
    static const std::vector<PdfPaperSize> sizes{
        {QStringLiteral("A4"), 595.28, 841.89},   {QStringLiteral("Letter"), 612, 792},
        {QStringLiteral("Legal"), 612, 1008},     {QStringLiteral("A3"), 841.89, 1190.55},
        {QStringLiteral("A5"), 419.53, 595.28},
    };
    return sizes;
}

std::optional<PdfPaperSize> PdfPaperSize::Find(const QString &name)
{
    const auto &sizes = Standard();
    const auto found = std::find_if(sizes.begin(), sizes.end(), [&](const PdfPaperSize &size) {
        return size.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    // Returns a copy, so the caller's size is independent of the shared table.
    return found == sizes.end() ? std::nullopt : std::optional<PdfPaperSize>(*found);
}

} // namespace quorin::pdfengine
