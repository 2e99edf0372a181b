/*
 * Checks the rules a batch payload carries itself: which steps it runs, which actions must end a
 * run, which limits it hands to the protect settings, and how its enumerations turn into names and
 * back. Each test builds a small job, changes the members in question and compares the result.
 */
#include "app/Batch/PdfBatchPayload.h"

#include <gtest/gtest.h>

namespace lumivelle::batch {
namespace {

PdfBatchPayload Job(PdfBatchAction action)
{
    return PdfBatchPayload(action, QStringList {QStringLiteral("/in/a.pdf")}, QStringLiteral("/out"),
        QStringLiteral("-x"), PdfBatchExisting::Rename);
}

TEST(PdfBatchPayloadTest, PlanIsTheStepsWhenThereAreAnyElseThePayloadItself)
{
    PdfBatchPayload payload = Job(PdfBatchAction::Watermark);
    payload.Text = QStringLiteral("top");
    EXPECT_EQ(payload.Plan(), std::vector {payload});

    // A steps list that is present but empty counts the same as none, so the payload is still its
    // own single step.
    payload.Steps = std::vector<PdfBatchPayload> {};
    EXPECT_EQ(payload.Plan(), std::vector {payload});

    PdfBatchPayload rotate;
    rotate.Action = PdfBatchAction::RotateLeft;
    PdfBatchPayload protect;
    protect.Action = PdfBatchAction::Protect;
    protect.AllowCopy = false;
    payload.Steps = std::vector {rotate, protect};
    // The outer Watermark job is not part of the plan once it has steps. The extra parentheses
    // keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(payload.Plan(), (std::vector {rotate, protect}));
}

TEST(PdfBatchPayloadTest, OnlyProtectAndPictureExportAreFinal)
{
    // Walks the values 0 to 9 by number, where 1 is Protect and 3 is ExportImages.
    for (qint32 value = 0; value <= 9; ++value) {
        const auto action = static_cast<PdfBatchAction>(value);
        SCOPED_TRACE(PdfBatchActionName(action).toStdString());
        EXPECT_EQ(PdfBatchPayload::IsFinal(action), value == 1 || value == 3);
    }
}

TEST(PdfBatchPayloadTest, ProtectChoicesCarryTheStepsLimitsAndNoPasswords)
{
    PdfBatchPayload protect = Job(PdfBatchAction::Protect);
    protect.PrintIndex = 1;
    protect.AllowEdit = false;
    const tooldialogs::ProtectSettings choices = protect.ProtectChoices();
    EXPECT_EQ(choices.PrintIndex, 1);
    EXPECT_TRUE(choices.AllowCopy);
    EXPECT_FALSE(choices.AllowEdit);
    EXPECT_TRUE(choices.AllowComments && choices.AllowForms && choices.AllowAssemble);
    EXPECT_TRUE(choices.LacksPasswords());
    EXPECT_TRUE(choices.ChoosesLimit());
    // A job with default members restricts nothing, so the limit seen above comes from PrintIndex
    // 1 and AllowEdit false.
    EXPECT_FALSE(Job(PdfBatchAction::Protect).ProtectChoices().ChoosesLimit());
}

TEST(PdfBatchPayloadTest, EnumerationNamesRoundTripAndAreMatchedExactly)
{
    for (qint32 value = 0; value <= 9; ++value) {
        const auto action = static_cast<PdfBatchAction>(value);
        EXPECT_EQ(PdfBatchActionFromName(PdfBatchActionName(action)), action);
    }
    for (qint32 value = 0; value <= 2; ++value) {
        const auto existing = static_cast<PdfBatchExisting>(value);
        EXPECT_EQ(PdfBatchExistingFromName(PdfBatchExistingName(existing)), existing);
    }
    EXPECT_EQ(PdfBatchActionName(PdfBatchAction::RemovePassword), QStringLiteral("RemovePassword"));
    EXPECT_EQ(PdfBatchActionFromName(QStringLiteral("compress")), std::nullopt);
    EXPECT_EQ(PdfBatchExistingFromName(QStringLiteral("rename")), std::nullopt);
    // A value without a name is given as its digits, so it still has a readable text.
    EXPECT_EQ(PdfBatchActionName(static_cast<PdfBatchAction>(42)), QStringLiteral("42"));
}

} // namespace
} // namespace lumivelle::batch
