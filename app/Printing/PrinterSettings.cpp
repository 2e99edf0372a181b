/*
 * Merges the print dialog's choices into a copy of the settings, so that paper size, source and
 * resolution pass through untouched.
 */
#include "app/Printing/PrinterSettings.h"

#include <algorithm>

namespace lumivelle::printing {

PrinterSettings PrinterSettings::WithChoices(
    int copies, bool collate, PrintOrientation orientation, bool color, PrintDuplex duplex) const
{
    PrinterSettings result = *this;
    // 0 copies become 1, and 1500 become 999.
    result.Copies = std::clamp(copies, 1, MaxCopies);
    result.Collate = collate;
    result.Color = color;
    result.Duplex = duplex;
    if (orientation != PrintOrientation::Auto) {
        result.PaperOrientation
            = orientation == PrintOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
    return result;
}

} // namespace lumivelle::printing
