/*
 * Turns a stored entry into a display row, formatting its texts once and marking it as current
 * when its hash equals the given one.
 */
#include "app/Versions/PdfHistoryItemViewModel.h"

#include "app/Versions/PdfHistoryTexts.h"

namespace lumivelle::versions {

PdfHistoryItemViewModel PdfHistoryItemViewModel::For(
    const quorin::core::filesystem::HistoryEntry &entry, const QString &currentHash)
{
    return {entry, PdfHistoryTexts::FormatTime(entry.Time), PdfHistoryTexts::ReasonText(entry.Reason),
        PdfHistoryTexts::FormatSize(entry.Size), entry.Hash == currentHash};
}

} // namespace lumivelle::versions
