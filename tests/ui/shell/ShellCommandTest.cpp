/*
 * Checks how a ShellCommand arrives at its key gestures and when it runs. A new command has no
 * gesture: ApplyOverride() works it out from the default, the alternates and a map of stored texts
 * keyed by command id, and each further call works it out afresh. The parameterised cases cover
 * the choice between default and override, and the single tests cover the state before that call,
 * the alternates and execution.
 */
#include "ui/shell/ShellCommand.h"

#include "ui/RelayCommand.h"

#include <gtest/gtest.h>

using quorin::ui::RelayCommand;
using quorin::ui::shell::ShellCommand;

namespace {

// An Override of nullopt means that nothing is stored for the command, while an empty string is a
// stored entry that takes the gesture away. An empty GestureText expects no gesture at all.
struct OverrideCase {
    const char *Name;
    std::optional<QString> Default;
    std::optional<QString> Override; // stored under the command's id when set
    QString GestureText;
};

class ShellCommandOverrideTest : public ::testing::TestWithParam<OverrideCase>
{
};

TEST_P(ShellCommandOverrideTest, GestureFollowsTheOverrideRules)
{
    const OverrideCase &c = GetParam();
    ShellCommand command(QStringLiteral("app.test"), QStringLiteral("cmd.test"), new RelayCommand([] {}), c.Default);
    // The entry for another command must have no effect: Ctrl+Q showing up in a result would mean
    // the lookup ignores the id.
    std::map<QString, QString> overrides{{QStringLiteral("other.command"), QStringLiteral("Ctrl+Q")}};
    if (c.Override) {
        overrides[QStringLiteral("app.test")] = *c.Override;
    }
    command.ApplyOverride(overrides);
    EXPECT_EQ(command.GestureText(), c.GestureText);
    // A command without a gesture has no text to parse back, so those cases stop here.
    if (!c.GestureText.isEmpty()) {
        // The text form parses back to the same gesture.
        EXPECT_EQ(ShellCommand::ParseGesture(c.GestureText), command.Gesture());
    }
}

// Key names are turned into their characters, so "Ctrl+OemComma" reads back as "Ctrl+,". A blank
// override removes the default, but one that cannot be parsed, or that holds two chords such as
// "Ctrl+K, Ctrl+L", is ignored and the default stays. The last argument names each case after its
// Name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ShellCommandOverrideTest,
    ::testing::Values(OverrideCase{"DefaultApplies", QStringLiteral("Ctrl+Shift+P"), std::nullopt, QStringLiteral("Ctrl+Shift+P")},
                      OverrideCase{"OemCommaDefault", QStringLiteral("Ctrl+OemComma"), std::nullopt, QStringLiteral("Ctrl+,")},
                      OverrideCase{"OverrideWins", QStringLiteral("Ctrl+B"), QStringLiteral("Alt+F2"), QStringLiteral("Alt+F2")},
                      OverrideCase{"EmptyOverrideRemoves", QStringLiteral("F11"), QStringLiteral(""), QString()},
                      OverrideCase{"BlankOverrideRemoves", QStringLiteral("F11"), QStringLiteral("   "), QString()},
                      OverrideCase{"InvalidOverrideKeepsDefault", QStringLiteral("Ctrl+J"), QStringLiteral("Ctrl+Nonsense"), QStringLiteral("Ctrl+J")},
                      OverrideCase{"TwoChordsKeepDefault", QStringLiteral("Ctrl+J"), QStringLiteral("Ctrl+K, Ctrl+L"), QStringLiteral("Ctrl+J")},
                      OverrideCase{"NoDefaultNoOverride", std::nullopt, std::nullopt, QString()},
                      OverrideCase{"InvalidOverrideNoDefault", std::nullopt, QStringLiteral("Hyper+?!"), QString()}),
    [](const ::testing::TestParamInfo<OverrideCase> &info) { return std::string(info.param.Name); });

TEST(ShellCommandTest, HasNoGestureUntilOverridesAreApplied)
{
    ShellCommand command(QStringLiteral("app.b"), QStringLiteral("cmd.b"), new RelayCommand([] {}), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(command.Gesture(), std::nullopt);
    EXPECT_EQ(command.GestureText(), QString());
}

// "Ctrl++" needs Shift on most layouts; the same key without it ("Ctrl+=") runs the command too, until
// the user picks a gesture of their own.
TEST(ShellCommandTest, AlternateGesturesApplyOnlyWithTheDefault)
{
    ShellCommand command(QStringLiteral("app.zoom"), QStringLiteral("cmd.zoom"), new RelayCommand([] {}),
                         QStringLiteral("Ctrl+OemPlus"));
    // The second alternate cannot be parsed and is dropped, so two bindings are expected below and
    // not three.
    command.SetDefaultAlternates({QStringLiteral("Ctrl+="), QStringLiteral("Ctrl+Nonsense")});
    EXPECT_TRUE(command.KeyBindings().isEmpty());

    command.ApplyOverride({});
    EXPECT_EQ(command.KeyBindings(), (QList<QKeySequence> {QKeySequence(QStringLiteral("Ctrl++")),
                                                           QKeySequence(QStringLiteral("Ctrl+="))}));
    EXPECT_EQ(command.GestureText(), QStringLiteral("Ctrl++"));

    // An override replaces the default together with its alternates, leaving a single binding.
    command.ApplyOverride({{QStringLiteral("app.zoom"), QStringLiteral("Alt+Z")}});
    EXPECT_EQ(command.KeyBindings(), QList<QKeySequence> {QKeySequence(QStringLiteral("Alt+Z"))});
    // A null string still counts as a stored entry, so it clears the bindings and does not bring
    // the default back.
    command.ApplyOverride({{QStringLiteral("app.zoom"), QString()}});
    EXPECT_TRUE(command.KeyBindings().isEmpty());
}

TEST(ShellCommandTest, TryExecuteRunsOnlyWhenTheCommandCan)
{
    int runs = 0;
    bool enabled = false;
    ShellCommand command(QStringLiteral("app.x"), QStringLiteral("cmd.x"),
                         new RelayCommand([&runs] { ++runs; }, [&enabled] { return enabled; }), std::nullopt);
    // The refused attempt must leave runs at 0. The final count of 1 covers this, since a wrong
    // first run would make it 2.
    EXPECT_FALSE(command.TryExecute());
    enabled = true;
    EXPECT_TRUE(command.TryExecute());
    EXPECT_EQ(runs, 1);
}

} // namespace
