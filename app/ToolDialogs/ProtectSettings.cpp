/*
 * Translates the user's protection choices into the engine's request and tells whether they limit
 * anything.
 */
#include "app/ToolDialogs/ProtectSettings.h"

#include <algorithm>

namespace lumivelle::tooldialogs {

using quorin::pdfengine::PdfPrintPermission;
using quorin::pdfengine::PdfProtection;

PdfProtection ProtectSettings::Protection() const
{
    PdfProtection protection;
    protection.UserPassword = OpenPassword;
    protection.OwnerPassword = PermissionsPassword;
    // The list runs from most to least permissive and the enum the other way: 0 becomes 2, 1 stays
    // 1, and 2 or 5 becomes 0.
    protection.Print = static_cast<PdfPrintPermission>(2 - std::clamp(PrintIndex, 0, 2));
    protection.AllowCopy = AllowCopy;
    protection.AllowEdit = AllowEdit;
    protection.AllowComments = AllowComments;
    protection.AllowForms = AllowForms;
    protection.AllowAssemble = AllowAssemble;
    return protection;
}

bool ProtectSettings::ChoosesLimit() const
{
    return PrintIndex != 0 || !(AllowCopy && AllowEdit && AllowComments && AllowForms && AllowAssemble);
}

} // namespace lumivelle::tooldialogs
