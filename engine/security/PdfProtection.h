#pragma once

#include <QString>

#include <cstdint>

namespace quorin::pdfengine {

// How far a protected document may be printed.
enum class PdfPrintPermission : std::int32_t {
    None = 0,
    Low = 1, // low resolution only
    Full = 2,
};

// The settings of a protection: the open password, the permissions password and what the document
// allows to someone who opened it with the open password. Empty passwords mean "none given".
struct PdfProtection {
    QString UserPassword;
    QString OwnerPassword;
    PdfPrintPermission Print = PdfPrintPermission::Full;
    bool AllowCopy = true;
    bool AllowEdit = true;
    bool AllowComments = true;
    bool AllowForms = true;
    bool AllowAssemble = true;

    [[nodiscard]] bool RestrictsAnything() const noexcept
    {
        return !(Print == PdfPrintPermission::Full && AllowCopy && AllowEdit && AllowComments && AllowForms
            && AllowAssemble);
    }

    [[nodiscard]] bool operator==(const PdfProtection &other) const = default;
};

} // namespace quorin::pdfengine
