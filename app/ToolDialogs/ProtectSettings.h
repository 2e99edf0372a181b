#pragma once

#include "engine/security/PdfProtection.h"

#include <QString>

namespace lumivelle::tooldialogs {

// What a password-protected copy is made with, as the user chose it: the two passwords, the printing
// choice and the permission flags. The protect dialog and the batch page's protect step each hold one and
// announce its changes under their own property names; the batch job rebuilds one from a step and its kept
// passwords. A plain value: it holds passwords, so it is never logged or written anywhere.
struct ProtectSettings {
    QString OpenPassword;
    QString PermissionsPassword;
    // 0 printing allowed, 1 low resolution only, 2 not allowed; other values count as the nearest.
    int PrintIndex = 0;
    bool AllowCopy = true;
    bool AllowEdit = true;
    bool AllowComments = true;
    bool AllowForms = true;
    bool AllowAssemble = true;

    // The engine's request: the open password as the user password, the permissions password as the owner
    // password, printing 2 - clamp(PrintIndex, 0, 2) and the flags one to one.
    [[nodiscard]] quorin::pdfengine::PdfProtection Protection() const;
    // Neither password is given, so there is nothing to protect with.
    [[nodiscard]] bool LacksPasswords() const { return OpenPassword.isEmpty() && PermissionsPassword.isEmpty(); }
    // A limit is chosen as the batch page counts it: any PrintIndex but 0, or a flag turned off.
    [[nodiscard]] bool ChoosesLimit() const;
};

} // namespace lumivelle::tooldialogs
