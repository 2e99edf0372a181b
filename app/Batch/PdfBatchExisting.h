#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace lumivelle::batch {

// What a batch does when a file's result already exists. Stored by value, so the numbers never change.
enum class PdfBatchExisting : qint32 {
    Skip = 0, // leave it and count the file as skipped
    Rename = 1, // keep both: the new result takes the next free numbered name
    Replace = 2, // replace it once the new result is complete
};

// The member name ("Rename"); a value outside the enumeration gives its number as text.
[[nodiscard]] QString PdfBatchExistingName(PdfBatchExisting existing);
// The policy of a member name, compared exactly; nothing for any other text.
[[nodiscard]] std::optional<PdfBatchExisting> PdfBatchExistingFromName(const QString &name);

} // namespace lumivelle::batch
