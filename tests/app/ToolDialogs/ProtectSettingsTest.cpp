/*
 * Checks how the protection settings translate into the engine's protection, and when they count
 * as limiting something or as lacking a password. Two readings of a limit are compared side by
 * side: ChoosesLimit looks at the raw choices, while RestrictsAnything looks at the protection
 * built from them. Among the cases here they part only for a printing index below 0.
 */
#include "app/ToolDialogs/ProtectSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using lumivelle::tooldialogs::ProtectSettings;
using quorin::pdfengine::PdfPrintPermission;

namespace {

// One change to fresh settings and how the two readings of "limits something" take it: the batch page's
// (any printing choice but 0, or a flag off) and the engine's (the resulting protection is not full).
struct LimitCase {
    const char *Name;
    std::function<void(ProtectSettings &)> Change;
    bool ChoosesLimit;
    bool Restricts;
    PdfPrintPermission Print;
};

TEST(ProtectSettingsTest, LimitsAreReadFromThePrintingChoiceAndEveryFlag)
{
    // Printing index 0 or less gives Full, 1 gives Low, and 2 or more gives None. With -1 the
    // index differs from 0, so a limit counts as chosen, yet Print is Full and the flags are still
    // on, so nothing is restricted.
    const std::vector<LimitCase> cases {
        {"Fresh", [](ProtectSettings &) {}, false, false, PdfPrintPermission::Full},
        {"LowResolutionPrinting", [](ProtectSettings &s) { s.PrintIndex = 1; }, true, true, PdfPrintPermission::Low},
        {"NoPrinting", [](ProtectSettings &s) { s.PrintIndex = 2; }, true, true, PdfPrintPermission::None},
        {"IndexAboveTheChoices", [](ProtectSettings &s) { s.PrintIndex = 5; }, true, true, PdfPrintPermission::None},
        // Below the choices the engine prints fully, but the batch page still counts it as chosen.
        {"IndexBelowTheChoices", [](ProtectSettings &s) { s.PrintIndex = -1; }, true, false, PdfPrintPermission::Full},
        {"NoCopying", [](ProtectSettings &s) { s.AllowCopy = false; }, true, true, PdfPrintPermission::Full},
        {"NoEditing", [](ProtectSettings &s) { s.AllowEdit = false; }, true, true, PdfPrintPermission::Full},
        {"NoComments", [](ProtectSettings &s) { s.AllowComments = false; }, true, true, PdfPrintPermission::Full},
        {"NoForms", [](ProtectSettings &s) { s.AllowForms = false; }, true, true, PdfPrintPermission::Full},
        {"NoAssembling", [](ProtectSettings &s) { s.AllowAssemble = false; }, true, true, PdfPrintPermission::Full},
        {"PasswordsAreNoLimit", [](ProtectSettings &s) { s.OpenPassword = s.PermissionsPassword = QStringLiteral("p"); },
            false, false, PdfPrintPermission::Full},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ProtectSettings settings;
        c.Change(settings);
        EXPECT_EQ(settings.ChoosesLimit(), c.ChoosesLimit);
        EXPECT_EQ(settings.Protection().RestrictsAnything(), c.Restricts);
        EXPECT_EQ(settings.Protection().Print, c.Print);
    }
}

TEST(ProtectSettingsTest, EitherPasswordIsEnoughToProtectWith)
{
    ProtectSettings settings;
    EXPECT_TRUE(settings.LacksPasswords());
    // The permissions password goes out as OwnerPassword and the open password as UserPassword;
    // the one not set stays empty.
    settings.PermissionsPassword = QStringLiteral("owner");
    EXPECT_FALSE(settings.LacksPasswords());
    EXPECT_EQ(settings.Protection().OwnerPassword, QStringLiteral("owner"));
    EXPECT_TRUE(settings.Protection().UserPassword.isEmpty());
    settings.PermissionsPassword.clear();
    // A single space counts as a password and is passed on unchanged, so the settings must not
    // trim it.
    settings.OpenPassword = QStringLiteral(" ");
    EXPECT_FALSE(settings.LacksPasswords());
    EXPECT_EQ(settings.Protection().UserPassword, QStringLiteral(" "));
}

} // namespace
