/*
 * Checks the view model for protecting a document with passwords: which input is reported as a
 * problem, what goes into the resulting protection, and how the commands close the dialog. The
 * problem text and the protect command follow the same validation, so in the rows tested the
 * command can run exactly when there is no problem. The protection is read straight from the
 * input, whether or not the passwords have been confirmed.
 */
#include "app/ToolDialogs/ProtectViewModel.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "ui/RelayCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::tooldialogs::ProtectViewModel;
using quorin::localization::Localizer;
using quorin::pdfengine::PdfPrintPermission;

namespace {

class ProtectViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Localizer::Current().AddResources(quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
    }

    // Looks a message up by its key, so that rewording it leaves the tests intact. The string
    // resources must be loaded first.
    static QString Text(const char *key) { return Localizer::Current().Get(QString::fromLatin1(key)); }
};

// The input of one row; unset passwords stay empty.
struct ValidationCase {
    const char *Name;
    QString Open;
    QString OpenConfirm;
    QString Owner;
    QString OwnerConfirm;
    // The only limit the rows use; switching it off makes a permissions password necessary.
    bool AllowCopy;
    const char *ProblemKey; // null: valid
};

TEST_F(ProtectViewModelTest, ValidationRulesApplyInOrder)
{
    // A missing password is reported before a mismatch: the stray confirmations "a" and "b" still
    // give needPassword. Confirmations must match in case. With copying off, an open password
    // alone is not enough, while a permissions password alone is. Equal open and permissions
    // passwords are refused even when both are confirmed.
    const std::vector<ValidationCase> cases {
        {"Fresh", {}, {}, {}, {}, true, "pdf.protect.needPassword"},
        {"ConfirmationsAloneAreNoPassword", {}, QStringLiteral("a"), {}, QStringLiteral("b"), true,
            "pdf.protect.needPassword"},
        {"OpenPasswordAloneIsValid", QStringLiteral("open"), QStringLiteral("open"), {}, {}, true, nullptr},
        {"ConfirmationComparesCase", QStringLiteral("open"), QStringLiteral("Open"), {}, {}, true,
            "pdf.protect.mismatch"},
        {"MismatchWinsOverNeedOwner", {}, {}, QStringLiteral("owner"), QStringLiteral("other"), false,
            "pdf.protect.mismatch"},
        {"LimitsNeedAPermissionsPassword", QStringLiteral("open"), QStringLiteral("open"), {}, {}, false,
            "pdf.protect.needOwner"},
        {"PermissionsPasswordAloneLimits", {}, {}, QStringLiteral("owner"), QStringLiteral("owner"), false, nullptr},
        {"SamePasswords", QStringLiteral("same"), QStringLiteral("same"), QStringLiteral("same"),
            QStringLiteral("same"), true, "pdf.protect.same"},
    };
    for (const ValidationCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ProtectViewModel model;
        model.SetOpenPassword(c.Open);
        model.SetOpenConfirm(c.OpenConfirm);
        model.SetPermissionsPassword(c.Owner);
        model.SetPermissionsConfirm(c.OwnerConfirm);
        model.SetAllowCopy(c.AllowCopy);
        // QString compares null and empty as equal, so a valid row may return either.
        const QString expected = c.ProblemKey == nullptr ? QString() : Text(c.ProblemKey);
        EXPECT_EQ(model.Problem(), expected);
        EXPECT_EQ(model.HasProblem(), c.ProblemKey != nullptr);
        EXPECT_EQ(model.ProtectCommand()->CanExecute(), c.ProblemKey == nullptr);
    }
}

TEST_F(ProtectViewModelTest, ProtectionCarriesTheInputAndClampsThePrintingChoice)
{
    ProtectViewModel model;
    model.SetOpenPassword(QStringLiteral("open"));
    // No confirmation is entered, and Protection still carries both passwords, so its content says
    // nothing about whether the input is valid.
    model.SetPermissionsPassword(QStringLiteral("owner"));
    model.SetAllowEdit(false);
    model.SetAllowAssemble(false);
    EXPECT_EQ(model.Protection().UserPassword, QStringLiteral("open"));
    EXPECT_EQ(model.Protection().OwnerPassword, QStringLiteral("owner"));
    EXPECT_TRUE(model.Protection().AllowCopy);
    EXPECT_FALSE(model.Protection().AllowEdit);
    EXPECT_FALSE(model.Protection().AllowAssemble);
    // An index outside 0 to 2 acts like the nearest choice: 5 like 2, and -1 like 0.
    const std::vector<std::pair<int, PdfPrintPermission>> prints {{0, PdfPrintPermission::Full},
        {1, PdfPrintPermission::Low}, {2, PdfPrintPermission::None}, {5, PdfPrintPermission::None},
        {-1, PdfPrintPermission::Full}};
    for (const auto &[index, print] : prints) {
        model.SetPrintIndex(index);
        EXPECT_EQ(model.Protection().Print, print) << index;
    }
}

TEST_F(ProtectViewModelTest, AnUnchangedValueRaisesNothingAndOnlyProtectAccepts)
{
    ProtectViewModel model;
    QSignalSpy changed(&model, &ProtectViewModel::InputChanged);
    QSignalSpy closing(&model, &ProtectViewModel::closeRequested);
    // Copying is allowed and the open password empty from the start, so both calls set the value
    // already held.
    model.SetAllowCopy(true);
    model.SetOpenPassword({});
    EXPECT_EQ(changed.count(), 0);

    model.CancelCommand()->Execute();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(model.Accepted());

    // A confirmed permissions password is valid without an open password, which enables the
    // protect command used below.
    model.SetPermissionsPassword(QStringLiteral("owner"));
    model.SetPermissionsConfirm(QStringLiteral("owner"));
    // One signal for each changed field; cancelling added none.
    EXPECT_EQ(changed.count(), 2);
    model.ProtectCommand()->Execute();
    EXPECT_EQ(closing.count(), 2);
    EXPECT_TRUE(model.Accepted());
}

} // namespace
