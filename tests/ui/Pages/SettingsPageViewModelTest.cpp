/*
 * Drives the settings page view model through its setters and commands and checks each change in
 * up to three places: the stored record, the live effect on theme, language or job queue, and what
 * the page shows afterwards. Setters store at once, while the page's reload arrives as posted
 * work, so tests that look at reloaded state call Settle first. Commands are asynchronous and
 * mostly go through Run, which awaits them and then settles. File pickers and confirmations are
 * answered in advance through the fields of the desktop fake. The current theme and the
 * localizer's culture are process-wide, so the fixture sets and restores them around each test.
 */
#include "ui/Pages/SettingsPageViewModel.h"

#include "platform/storage/SettingsService.h"
#include "tests/ui/Pages/PagesFixture.h"
#include "tests/ui/theming/ThemeFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/Pages/DefaultAppViewModel.h"
#include "ui/RelayCommand.h"
#include "ui/theming/ThemeResources.h"
#include "ui/theming/ThemeVariant.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using quorin::core::settings::AppSettings;
using quorin::core::settings::ThemePreference;
using quorin::localization::Localizer;
using quorin::ui::pages::AccentChoice;
using quorin::ui::pages::Choice;
using quorin::ui::pages::SettingsPageViewModel;
using quorin::ui::shell::NotificationSeverity;
using quorin::ui::theming::ThemeResources;
using vellix::testing::AwaitInTest;
using vellix::testing::ProcessUntil;

namespace {

// Gives each test its own theme as the process-wide current one, and leaves neither that theme nor
// a changed language behind for the next test.
class SettingsPageTest : public vellix::testing::PagesTest
{
protected:
    void SetUp() override
    {
        // Set before the base fixture is built up, so that anything created there already finds a
        // current theme.
        ThemeResources::SetCurrent(m_theme.get());
        PagesTest::SetUp();
    }

    void TearDown() override
    {
        // The base goes down first, while the theme it was built with is still current.
        PagesTest::TearDown();
        // One test switches to the pseudo language; left in place, it would break later tests in
        // the same process that compare English texts.
        Localizer::Current().SetCulture(QStringLiteral("en"));
        // The pointer is withdrawn here because m_theme dies with the fixture object, right after
        // TearDown, and would otherwise dangle.
        ThemeResources::SetCurrent(nullptr);
    }

    // Runs a page command to its end, then lets the posted reloads arrive.
    static void Run(quorin::ui::AsyncRelayCommand *command)
    {
        // Settling comes second, since the command itself may post the reload that the test wants
        // to see.
        AwaitInTest(command->ExecuteAsync());
        Settle();
    }

    // Created with the fixture object, so it exists before SetUp publishes it and outlives
    // TearDown.
    std::unique_ptr<ThemeResources> m_theme = vellix::testing::MakeThemeResources();
};

TEST_F(SettingsPageTest, ThemeAccentLanguageAndConcurrencyTakeEffectAtOnceAndSurviveARestart)
{
    // The row is picked by the enum's number, which works only while the list keeps the order of
    // ThemePreference; the next check notices a mismatch.
    Settings().SetSelectedTheme(Settings().Themes().At(static_cast<int>(ThemePreference::Dark)));
    EXPECT_EQ(Stored().Current().Theme, ThemePreference::Dark);
    EXPECT_EQ(m_theme->RequestedVariant().Key(), QStringLiteral("Dark"));

    // Typed in lower case on purpose: the stored form is upper case, and both the theme colour and
    // the reloaded text must show that form.
    Settings().SetCustomAccent(QStringLiteral("#2f6feb"));
    EXPECT_EQ(Stored().Current().AccentColor, QStringLiteral("#2F6FEB"));
    EXPECT_EQ(vellix::testing::ColorAt(*m_theme, QStringLiteral("Quorin.AccentColor")), QStringLiteral("#2F6FEB"));
    Settle();
    EXPECT_EQ(Settings().CustomAccent(), QStringLiteral("#2F6FEB")) << "the reload shows the stored form";
    // Asserted rather than expected, because the optional is dereferenced in the next check.
    ASSERT_TRUE(Settings().SelectedAccent());
    EXPECT_EQ(Settings().SelectedAccent()->Value, QStringLiteral("#2F6FEB")) << "and selects its preset";

    // A copy, because choosing a language rebuilds the lists and the chosen entry must not depend
    // on the old ones.
    const std::vector<Choice> languages = Settings().Languages().Items();
    ASSERT_EQ(languages.back().Value.toString(), QStringLiteral("qps-ploc"));
    Settings().SetSelectedLanguage(languages.back());
    EXPECT_EQ(Localizer::Current().CultureName(), QStringLiteral("qps-ploc"));
    // The culture changes within the setter, but the translated labels need the posted reload.
    Settle();
    EXPECT_NE(Settings().Themes().At(1).Label, QStringLiteral("Light")) << "the lists were rebuilt in the new language";

    // The fraction is cut off, not rounded: 2.7 becomes 2, where rounding would give 3. The
    // running queue takes the new limit without a restart.
    Settings().SetMaxConcurrentJobs(2.7);
    EXPECT_EQ(Stored().Current().MaxConcurrentJobs, 2);
    EXPECT_EQ(Queue().MaxConcurrency(), 2);

    // From here on the values must come from what was stored. The accessors are asked again, and
    // no reference from before the restart is used.
    Restart();
    EXPECT_EQ(Stored().Current().Theme, ThemePreference::Dark);
    EXPECT_EQ(Stored().Current().AccentColor, QStringLiteral("#2F6FEB"));
    EXPECT_EQ(Stored().Current().Language, QStringLiteral("qps-ploc"));
    EXPECT_EQ(Localizer::Current().CultureName(), QStringLiteral("qps-ploc"));
    EXPECT_EQ(Queue().MaxConcurrency(), 2);
    ASSERT_TRUE(Settings().SelectedTheme());
    EXPECT_EQ(Settings().SelectedTheme()->Value, ThemePreference::Dark);
    EXPECT_EQ(Settings().MaxConcurrentJobs(), 2.0);
}

TEST_F(SettingsPageTest, AccentChoicesSaveOnlyValidColours)
{
    // The rows build on each other. The first stores #0E7C86, and the next four expect exactly
    // that value because none of them may overwrite it; only the last stores a new colour.
    // Reordering the rows changes what Stored has to be.
    const struct {
        const char *Name;
        QString Typed;
        QString Stored;
        bool Invalid;
    } cases[] = {
        {"LowerCasePreset", "#0e7c86", "#0E7C86", false},
        {"TooShort", "#2F6FE", "#0E7C86", true},
        {"Name", "red", "#0E7C86", true},
        {"NoHash", "2F6FEB", "#0E7C86", true},
        {"Emptied", "", "#0E7C86", false},
        {"Custom", "#123abc", "#123ABC", false},
    };
    // One page serves all rows, so the invalid mark must also disappear again: "Emptied" follows
    // three invalid entries and expects it cleared, though the stored colour stays.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings().SetCustomAccent(c.Typed);
        EXPECT_EQ(Settings().CustomAccentInvalid(), c.Invalid);
        EXPECT_EQ(Stored().Current().AccentColor, c.Stored);
    }
    Settle();
    EXPECT_FALSE(Settings().SelectedAccent()) << "a colour that is no preset selects no swatch";
    EXPECT_EQ(Settings().CustomAccent(), QStringLiteral("#123ABC"));

    // Row 0 is the automatic choice. Unlike emptying the text field, picking it does clear the
    // stored colour, and the text follows without a Settle.
    Settings().SetSelectedAccent(Settings().Accents().At(0));
    EXPECT_TRUE(Stored().Current().AccentColor.isEmpty()) << "automatic";
    EXPECT_TRUE(Settings().CustomAccent().isEmpty());
    // A preset swatch fills the text field with its own colour, again within the setter.
    Settings().SetSelectedAccent(Settings().Accents().At(3));
    EXPECT_EQ(Stored().Current().AccentColor, QStringLiteral("#2DA44E"));
    EXPECT_EQ(Settings().CustomAccent(), QStringLiteral("#2DA44E"));
    EXPECT_EQ(Settings().Accents().At(3).Label, QStringLiteral("Accent #2DA44E"));
}

TEST_F(SettingsPageTest, LoadingAStoredRecordSavesNothing)
{
    // Two values that the page's lists do not offer: 45 seconds and a language code nobody knows.
    // The reload must show them somehow without writing its substitute back.
    AppSettings stored = Stored().Current();
    stored.SensitiveClipboardClearSeconds = 45;
    stored.Language = QStringLiteral("xx-unknown");
    Stored().Save(stored);
    // Counting starts after the test's own Save, so that only saves caused by the reload or by the
    // setters below are seen.
    int saves = 0;
    QObject::connect(&Stored(), &quorin::storage::SettingsService::Changed, [&] { ++saves; });
    Settle();

    ASSERT_TRUE(Settings().SelectedClipboardClear());
    EXPECT_EQ(Settings().SelectedClipboardClear()->Label, QStringLiteral("After 45 seconds"));
    // The selection is made for 45 seconds, but the list keeps its five entries.
    EXPECT_EQ(Settings().ClipboardClearChoices().Count(), 5) << "the odd value is shown, not listed";
    ASSERT_TRUE(Settings().SelectedLanguage());
    // An unknown language is displayed as the system choice, while the stored code remains, as the
    // count of zero saves shows.
    EXPECT_EQ(Settings().SelectedLanguage()->Label, QStringLiteral("Use system language"));
    EXPECT_EQ(saves, 0);

    // Picking what is already stored saves nothing either.
    Settings().SetShowNotifications(Stored().Current().ShowNotifications);
    // Choices are the same when their Value is the same: 45 with another label is still what is
    // stored, so nothing is written.
    Settings().SetSelectedClipboardClear(Choice {.Value = 45, .Label = QStringLiteral("other label")});
    EXPECT_EQ(saves, 0);
}

TEST_F(SettingsPageTest, EmptyingTheJobCountMeansAutomaticAndTheHintFollowsTheStoredValue)
{
    // Starting from 5 makes the return to 0 visible, as 0 could otherwise simply be the value the
    // record began with.
    Settings().SetMaxConcurrentJobs(5);
    Settings().SetMaxConcurrentJobs(std::nullopt);
    EXPECT_EQ(Stored().Current().MaxConcurrentJobs, 0);
    // Half of the logical processors, but at least one: 8 give 4, while 1 gives 1 / 2 = 0 and is
    // raised to 1. The hint names this effective number and not the stored 0.
    const int automatic = std::max(1, QThread::idealThreadCount() / 2);
    EXPECT_EQ(Settings().ConcurrencyHint(),
        QStringLiteral(
            "0 = automatic. This computer has %1 logical processors; currently using up to %2 parallel jobs.")
            .arg(QThread::idealThreadCount())
            .arg(automatic));
}

TEST_F(SettingsPageTest, TheWorkerMemoryLimitIsStoredWithinItsRange)
{
    // The limit a fresh record starts with.
    EXPECT_EQ(Settings().WorkerMemoryLimit(), 2048);
    // Values outside 256 to 65536 are moved to the nearer bound instead of being refused: 16
    // becomes 256, and 1 << 20 (1048576) becomes 65536.
    const struct {
        const char *Name;
        int Given;
        int Stored;
    } cases[] = {{"Kept", 4096, 4096}, {"TooSmall", 16, 256}, {"TooLarge", 1 << 20, 65536}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings().SetWorkerMemoryLimit(c.Given);
        // The page shows the corrected value at once, without waiting for a reload.
        EXPECT_EQ(Settings().WorkerMemoryLimit(), c.Stored);
        EXPECT_EQ(Stored().Current().WorkerMemoryLimitMegabytes, c.Stored);
    }
}

TEST_F(SettingsPageTest, TheRestartNoteShowsOnlyWhileTheChoiceDiffersFromTheRunningProcess)
{
    // The note compares the stored choice with what the process runs with, so going back to the
    // running value removes it without any restart.
    EXPECT_FALSE(Settings().HardwareAccelerationRestartNeeded());
    Settings().SetHardwareAcceleration(false);
    EXPECT_TRUE(Settings().HardwareAccelerationRestartNeeded());
    EXPECT_FALSE(Stored().Current().HardwareAcceleration);
    Settings().SetHardwareAcceleration(true);
    EXPECT_FALSE(Settings().HardwareAccelerationRestartNeeded());
}

TEST_F(SettingsPageTest, AnExportedSettingsFileImportsOnAFreshDataRoot)
{
    // Settings are changed first so that an import that does nothing cannot pass: the fresh root
    // would still have the system theme instead of Nord.
    Settings().SetSelectedTheme(Settings().Themes().At(static_cast<int>(ThemePreference::Nord)));
    Settings().SetCustomAccent(QStringLiteral("#8250DF"));
    Settings().SetRestoreWorkspace(false);
    Settings().SetDefaultOutputFolder(QStringLiteral("/srv/out"));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString file = elsewhere.filePath(QStringLiteral("exported.json"));
    // The answer the save dialog will give when the command asks for a file.
    desktop->SavePath = file;
    Run(Settings().ExportSettingsCommand());
    EXPECT_EQ(desktop->SuggestedNames, QStringList {QStringLiteral("test-product-settings.json")});
    ASSERT_NE(LastNotice(), nullptr);
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("Settings exported"));
    // Taken right after the export, as the record that the import has to reproduce.
    const AppSettings exported = Stored().Current();

    // Another installation: its own data root, starting from the defaults.
    vellix::testing::ContextFixture fresh;
    // The module is handed over before Create, which builds the context from the fixture.
    fresh.Module = fixture.Module;
    fresh.Create();
    fresh.Context->SetDialogs(desktop);
    AppSettings defaults;
    // Shortcut overrides are taken from the context itself, so the comparison with a default
    // record covers the other fields only.
    defaults.ShortcutOverrides = fresh.Context->Settings().Current().ShortcutOverrides;
    // Without this the final comparison would prove little, as the second root might already have
    // held the exported values.
    ASSERT_EQ(fresh.Context->Settings().Current(), defaults);
    SettingsPageViewModel page(*fresh.Context);
    desktop->OpenPaths = {file};
    AwaitInTest(page.ImportSettingsCommand()->ExecuteAsync());
    Settle();
    AppSettings imported = fresh.Context->Settings().Current();
    // Shortcut overrides are levelled here too: the final comparison covers the rest of the record
    // but says nothing about them.
    imported.ShortcutOverrides = exported.ShortcutOverrides;
    EXPECT_EQ(imported, exported) << imported.ToString().toStdString();
    EXPECT_EQ(page.OutputFolderText(), QStringLiteral("/srv/out"));
    EXPECT_FALSE(page.RestoreWorkspace());
    EXPECT_EQ(page.SelectedTheme()->Value, ThemePreference::Nord);
    // This second context is local to the test, so the test ends it itself: first its jobs,
    // awaited, then the context.
    AwaitInTest(fresh.Context->ShutdownJobsAsync());
    fresh.Context->Dispose();
}

TEST_F(SettingsPageTest, ABadSettingsFileIsReportedAndChangesNothing)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // Each row fails at a different step. The 2 MiB of spaces would not parse as JSON either, so
    // its message also shows that the size is checked before parsing.
    const struct {
        const char *Name;
        QByteArray Content;
        QString Message;
    } cases[] = {
        {"TooLarge", QByteArray(2 * 1024 * 1024, ' '), "The settings file is missing or too large."},
        {"NotJson", "{ theme: ", "The settings file is not valid JSON."},
        {"NotAnObject", "[1, 2]", "Settings must be a JSON object."},
    };
    // Taken once before the loop, so that every round is compared with the state before the first
    // import.
    const AppSettings before = Stored().Current();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = elsewhere.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".json"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Content);
        // Closed before the import, so that buffered bytes are in the file when the command reads
        // it.
        out.close();
        desktop->OpenPaths = {file};
        Run(Settings().ImportSettingsCommand());
        ASSERT_NE(LastNotice(), nullptr);
        EXPECT_EQ(LastNotice()->Severity(), NotificationSeverity::Error);
        EXPECT_EQ(LastNotice()->Title(), QStringLiteral("The operation could not be completed"));
        EXPECT_EQ(LastNotice()->Message(), c.Message);
        EXPECT_EQ(Stored().Current(), before);
    }
    // A cancelled picker ends the action silently.
    const int notices = shell->Notifications()->Count();
    desktop->OpenPaths.clear();
    Run(Settings().ImportSettingsCommand());
    // Counted rather than read, because the last notice is still the error of the loop's final
    // round.
    EXPECT_EQ(shell->Notifications()->Count(), notices);
}

TEST_F(SettingsPageTest, RestoreDefaultsAsksFirstAndThenResetsEverything)
{
    Settings().SetSelectedTheme(Settings().Themes().At(static_cast<int>(ThemePreference::Paper)));
    Settings().SetShowNotifications(false);
    // The refused question comes first: the theme must still be Paper, which shows that nothing is
    // reset before the answer.
    desktop->ConfirmAnswer = false;
    Run(Settings().RestoreDefaultsCommand());
    EXPECT_EQ(Stored().Current().Theme, ThemePreference::Paper);

    desktop->ConfirmAnswer = true;
    Run(Settings().RestoreDefaultsCommand());
    EXPECT_EQ(desktop->ConfirmTexts.last(), QStringLiteral("Restore defaults|Restore defaults|Cancel"));
    AppSettings defaults;
    // The overrides are copied from the stored record, so this check covers all other fields and
    // leaves the shortcuts out.
    defaults.ShortcutOverrides = Stored().Current().ShortcutOverrides;
    EXPECT_EQ(Stored().Current(), defaults);
    // The page itself must follow as well as the record; Run has already let its reload arrive.
    EXPECT_TRUE(Settings().ShowNotifications());
    EXPECT_EQ(Settings().SelectedTheme()->Value, ThemePreference::System);
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("Settings restored to defaults"));
}

TEST_F(SettingsPageTest, TheBackupLandsInTheBackupsFolderAndOffersToShowIt)
{
    Run(Settings().BackupDatabaseCommand());
    ASSERT_NE(LastNotice(), nullptr);
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("Database backup created"));
    const QStringList copies = QDir(fixture.Context->Paths().Backups()).entryList({QStringLiteral("quorin-*.db")});
    // Exactly one copy is asserted, also because first() needs a list that is not empty.
    ASSERT_EQ(copies.size(), 1);
    // The notice carries the bare file name, without its folder.
    EXPECT_EQ(LastNotice()->Message(), copies.first());
}

TEST_F(SettingsPageTest, TheDiagnosticReportIsWrittenWhereTheUserChose)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    desktop->SavePath = elsewhere.filePath(QStringLiteral("report.zip"));
    Run(Settings().ExportDiagnosticsCommand());
    // Only shows that something was written; the content of the archive is not examined.
    EXPECT_TRUE(QFileInfo(*desktop->SavePath).size() > 0);
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("Diagnostic report saved"));
    ASSERT_EQ(desktop->SuggestedNames.size(), 1);
    // Just the beginning is compared, since the rest of the name depends on the current time.
    EXPECT_TRUE(desktop->SuggestedNames.first().startsWith(QStringLiteral("test-product-diagnostics-")));

    // A fixed time shows the form of the name: 9 March 2026, 07:05 becomes 20260309-0705, with
    // single digits padded and no seconds.
    const QDateTime at(QDate(2026, 3, 9), QTime(7, 5));
    EXPECT_EQ(SettingsPageViewModel::DiagnosticsFileName(QStringLiteral("p"), at),
        QStringLiteral("p-diagnostics-20260309-0705.zip"));
}

// The confirmation describes this product's own data, names no other product and says when the
// deletion happens.
TEST_F(SettingsPageTest, DeletingAllDataIsConfirmedWithThisProductsTextsAndHappensAtClose)
{
    // A refusal must leave both the context's request and the page's pending state unset.
    desktop->ConfirmAnswer = false;
    Run(Settings().DeleteAllDataCommand());
    EXPECT_FALSE(fixture.Context->DataWipeRequested());
    EXPECT_FALSE(Settings().DataWipePending());
    ASSERT_EQ(desktop->ConfirmMessages.size(), 1);

    const QString message = desktop->ConfirmMessages.first();
    const QString hint = Localizer::Current().Get(QStringLiteral("settings.wipe.hint"));
    const QString failed = Localizer::Current().Get(QStringLiteral("settings.wipe.failed"));
    // The data folder has to stand on a line of its own, hence the line breaks on both sides of
    // it.
    EXPECT_TRUE(message.contains(u'\n' + fixture.Context->Paths().Root() + u'\n'));
    // The dialog and the hint on the page must both list the same kinds of data, so a change to
    // one text needs the other changed too.
    for (const QString &text : {message, hint}) {
        for (const char *data : {"settings", "sessions", "version history", "signature and OCR data", "logs", "backups",
                 "temporary files"}) {
            EXPECT_TRUE(text.contains(QLatin1String(data))) << text.toStdString() << " lacks " << data;
        }
        // Letter case is ignored because the phrase may begin a sentence.
        EXPECT_TRUE(text.contains(QStringLiteral("when the app closes"), Qt::CaseInsensitive)) << text.toStdString();
    }
    // The failure text need not list the data, but the ban on foreign terms holds for it as well.
    for (const QString &text : {message, hint, failed}) {
        for (const char *foreign : {"Orvanel", "API collections", "environments", "tokens", "secrets"}) {
            EXPECT_FALSE(text.contains(QLatin1String(foreign))) << text.toStdString();
        }
    }

    // Connected before the accepted run, so that a request made while the command is still running
    // is noticed.
    bool exitRequested = false;
    QObject::connect(shell.get(), &quorin::ui::shell::ShellViewModel::ExitRequested, [&] { exitRequested = true; });
    desktop->ConfirmAnswer = true;
    Run(Settings().DeleteAllDataCommand());
    EXPECT_TRUE(fixture.Context->DataWipeRequested());
    EXPECT_TRUE(Settings().DataWipePending());
    // Once the wipe is pending the command is disabled, so it cannot be asked for twice.
    EXPECT_FALSE(Settings().DeleteAllDataCommand()->CanExecute());
    EXPECT_EQ(LastNotice()->Title(), QStringLiteral("All app data will be deleted when the app closes."));
    EXPECT_TRUE(exitRequested);
}

TEST_F(SettingsPageTest, TheOutputFolderIsChosenOrClearedAndShownAsText)
{
    // An empty stored folder is shown as this text and not as a blank.
    EXPECT_EQ(Settings().OutputFolderText(), QStringLiteral("Next to the source file"));
    desktop->Folder = QStringLiteral("/home/user/Exports");
    Run(Settings().BrowseOutputFolderCommand());
    EXPECT_EQ(Stored().Current().DefaultOutputFolder, QStringLiteral("/home/user/Exports"));
    EXPECT_EQ(Settings().OutputFolderText(), QStringLiteral("/home/user/Exports"));
    // Clearing runs synchronously, so record and text are checked without settling.
    Settings().ClearOutputFolderCommand()->Execute();
    EXPECT_TRUE(Stored().Current().DefaultOutputFolder.isEmpty());
    EXPECT_EQ(Settings().OutputFolderText(), QStringLiteral("Next to the source file"));
}

} // namespace
