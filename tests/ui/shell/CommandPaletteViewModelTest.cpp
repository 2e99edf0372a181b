/*
 * Checks a command palette that filters commands by title words or id, keeps one result selected
 * and runs it. Each test starts with six commands, whose titles come from an English string table
 * loaded in SetUp; the palette gets them through a provider callback. A new query rebuilds the
 * results and selects the first one. Running a command appends its id to a list that the tests
 * inspect.
 */
#include "ui/shell/CommandPaletteViewModel.h"

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"
#include "tests/ui/SignalCounter.h"
#include "ui/RelayCommand.h"
#include "ui/shell/ShellCommand.h"

#include <gtest/gtest.h>

using quorin::localization::Localizer;
using quorin::localization::StringTable;
using quorin::ui::RelayCommand;
using quorin::ui::shell::CommandPaletteViewModel;
using quorin::ui::shell::ShellCommand;

namespace {

class CommandPaletteViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Localizer::Current().AddTables({StringTable::Parse(QStringLiteral("en"), QStringLiteral(R"({
            "t.cancelAll": "Cancel all jobs",
            "t.exit": "Exit",
            "t.palette": "Show command palette",
            "t.settings": "Go to Settings",
            "t.twin": "Same title"
        })"))});
        Localizer::Current().SetCulture(QStringLiteral("en"));
        Add("jobs.cancelAll", "t.cancelAll");
        Add("app.exit", "t.exit");
        Add("app.palette", "t.palette");
        Add("app.settings", "t.settings");
        // These two share a title and are added with their ids in reverse alphabetical order, so a
        // tie broken by id would show up as a different result order.
        Add("z.first", "t.twin");
        Add("a.second", "t.twin");
    }

    // Builds a command whose action records its own id in executed. The id is captured by value
    // because the action runs after this call has returned.
    void Add(const char *id, const char *titleKey)
    {
        const QString commandId = QString::fromLatin1(id);
        commands.append(new ShellCommand(commandId, QString::fromLatin1(titleKey),
                                         new RelayCommand([this, commandId] { executed.append(commandId); }),
                                         std::nullopt, &owner));
    }

    QStringList ResultIds() const
    {
        QStringList ids;
        for (const ShellCommand *command : palette.Results()->Items()) {
            ids.append(command->Id());
        }
        return ids;
    }

    QObject owner;
    QList<ShellCommand *> commands;
    QStringList executed;
    // Reads commands through the callback, so it is declared after that list and destroyed before
    // it.
    CommandPaletteViewModel palette{[this] { return commands; }};
};

TEST_F(CommandPaletteViewModelTest, QueryMatchesTitleTokensOrTheWholeId)
{
    struct Case {
        const char *Name;
        const char *Query;
        QStringList Expected;
    };
    // The expected order follows the titles, not the ids: Cancel all jobs, Exit, Go to Settings,
    // the two equal titles, Show command palette. The query "app e" finds nothing because no title
    // has both words and no id contains that exact text, while "app.e" is a piece of app.exit.
    const Case cases[] = {
        {"OnlySpacesListsAllByTitle", "   ",
         {"jobs.cancelAll", "app.exit", "app.settings", "z.first", "a.second", "app.palette"}},
        {"TokensInAnyOrder", "jobs cancel", {"jobs.cancelAll"}},
        {"TokensIgnoreCase", "SETTINGS go", {"app.settings"}},
        {"PieceOfAnId", "app.e", {"app.exit"}},
        {"IdNeedsTheWholeQuery", "app e", {}},
        {"NothingMatches", "nothing here", {}},
        {"EqualTitlesKeepProviderOrder", "same", {"z.first", "a.second"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        palette.SetQuery(QString::fromLatin1(c.Query));
        EXPECT_EQ(ResultIds(), c.Expected);
        EXPECT_EQ(palette.Selected(), c.Expected.isEmpty() ? nullptr : palette.Results()->At(0));
    }
}

TEST_F(CommandPaletteViewModelTest, SelectionMovesWithinTheResultsWithoutWrapping)
{
    palette.Open(); // six results
    struct Step {
        const char *Name;
        int Delta;
        int ExpectedIndex;
    };
    // Positions run from 0 to 5, starting at 0: 0 + 1 gives 1, 1 + 40 stops at 5, and 5 - 40 stops
    // at 0.
    const Step steps[] = {{"Down", 1, 1}, {"FarDown", 40, 5}, {"PastTheEnd", 1, 5}, {"FarUp", -40, 0}, {"PastTheStart", -1, 0}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        palette.MoveSelection(step.Delta);
        EXPECT_EQ(palette.Selected(), palette.Results()->At(step.ExpectedIndex));
    }
    // With nothing selected, even a move upwards picks the first result instead of leaving the
    // selection empty.
    palette.SetSelected(nullptr);
    palette.MoveSelection(-1);
    EXPECT_EQ(palette.Selected(), palette.Results()->At(0));
}

TEST_F(CommandPaletteViewModelTest, ExecuteSelectedClosesThenRunsOrDoesNothingWithoutResults)
{
    palette.Open();
    palette.SetQuery(QStringLiteral("exit"));
    palette.SetSelected(nullptr);
    palette.ExecuteSelected(); // no selection: the first result runs
    EXPECT_EQ(executed, QStringList{QStringLiteral("app.exit")});
    EXPECT_FALSE(palette.IsOpen());

    palette.Open();
    // Without results there is nothing to run: the palette stays open and executed keeps its
    // single earlier entry.
    palette.SetQuery(QStringLiteral("no such command"));
    palette.ExecuteSelected();
    EXPECT_TRUE(palette.IsOpen());
    EXPECT_EQ(executed.size(), 1);
}

TEST_F(CommandPaletteViewModelTest, OpenAlwaysStartsFromAnEmptyQuery)
{
    palette.Open();
    palette.SetQuery(QStringLiteral("exit"));
    palette.Close();
    EXPECT_EQ(palette.Query(), QStringLiteral("exit")); // kept until the next Open
    vellix::testing::SignalCounter queryChanges(&palette, &CommandPaletteViewModel::QueryChanged);
    palette.Open();
    EXPECT_EQ(palette.Query(), QString());
    EXPECT_EQ(palette.Results()->Count(), 6);
    EXPECT_EQ(queryChanges.count(), 1);
    palette.Open(); // already empty: no change to announce
    EXPECT_EQ(queryChanges.count(), 1);
}

} // namespace
