#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using quorin::ui::services::DialogChoice;
using namespace vellix::testing;

TEST(ScriptedDialogServiceTest, AnswersInOrderAndFailsOnAnUnexpectedQuestion)
{
    ScriptedDialogService dialogs;
    dialogs.ConfirmAnswers = {true, false};
    dialogs.ChoiceAnswers = {DialogChoice::Secondary};

    EXPECT_TRUE(AwaitInTest(dialogs.ConfirmAsync(QStringLiteral("Delete?"), QStringLiteral("m"), {}, {})));
    EXPECT_FALSE(AwaitInTest(dialogs.ConfirmAsync(QStringLiteral("Again?"), QStringLiteral("m"), {}, {})));
    EXPECT_EQ(AwaitInTest(dialogs.ChooseAsync(QStringLiteral("Save?"), {}, {}, {}, {})), DialogChoice::Secondary);
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(AwaitInTest(dialogs.SaveFileAsync(QStringLiteral("Export"), QStringLiteral("a.pdf"), std::nullopt)),
            std::nullopt),
        "Unexpected dialog \"Export\"");
    EXPECT_EQ(dialogs.AskedKinds(),
        (std::vector<DialogKind> {DialogKind::Confirm, DialogKind::Confirm, DialogKind::Choose, DialogKind::SaveFile}));
    EXPECT_EQ(dialogs.Asked.back().Texts, QStringList {QStringLiteral("a.pdf")});
}

} // namespace
