#pragma once

#include "platform/core/history/HistoryEntry.h"

#include <QImage>
#include <QString>

#include <vector>

namespace lumivelle::versions {

// One row of the version-history dialog: a stored version and its texts, made once with the row.
struct PdfHistoryItemViewModel {
    quorin::core::filesystem::HistoryEntry Entry;
    QString TimeText;
    QString ReasonText;
    QString SizeText;
    bool IsCurrent = false; // the version's content is the document as the tab shows it now

    // The row of entry; currentHash is the short hash of what the tab shows.
    [[nodiscard]] static PdfHistoryItemViewModel For(
        const quorin::core::filesystem::HistoryEntry &entry, const QString &currentHash);

    friend bool operator==(const PdfHistoryItemViewModel &, const PdfHistoryItemViewModel &) = default;
};

// The pictures of a stored version's first pages and its page count.
struct PdfVersionPreview {
    int PageCount = 0;
    std::vector<QImage> Pages; // in page order
};

} // namespace lumivelle::versions
