/*
 * Exercises the tool page view model through a sample page: choosing modes, running work, copying,
 * saving, clearing, samples, looking up inputs and changing the language. Tests reach their pages
 * through Sample(), Page() and Hub(), and share the fixture's desktop, shell and timer, which hold
 * the clipboard, the answers to dialogs and the status line. Those values outlive a single step,
 * so a test resets them before a step whose outcome could be mistaken for an earlier one. Work is
 * a coroutine: AwaitInTest waits for a task the test holds, while ProcessUntil waits for effects
 * of a command that was only started.
 */
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/storage/SettingsService.h"
#include "tests/ui/SignalCounter.h"
#include "tests/ui/Tools/ToolsFixture.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using quorin::ui::tools::TextField;
using quorin::ui::tools::ToolPageViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::ProcessUntil;
using vellix::testing::SampleToolPage;

namespace {

class ToolPageViewModelTest : public vellix::testing::ToolsTest
{
protected:
    // The base fixture comes first and Start() second, so each test body can ask for pages and use
    // the shell at once.
    void SetUp() override
    {
        ToolsTest::SetUp();
        Start();
    }

    // Changes one value in a copy of the current settings and saves the whole copy, so the other
    // settings keep their values.
    void SetClearDelay(int seconds)
    {
        auto settings = fixture.Context->Settings().Current();
        settings.SensitiveClipboardClearSeconds = seconds;
        fixture.Context->Settings().Save(settings);
    }

    // Work that fails with the given exception, or succeeds when there is none.
    static ToolPageViewModel::Work Throwing(std::exception_ptr failure)
    {
        // The co_return makes this a coroutine even when it throws, so the exception is kept in
        // the task and comes out where RunAsync awaits it. The body never suspends, so the
        // captured failure is read while the lambda still exists.
        return [failure](std::stop_token) -> QCoro::Task<> {
            if (failure) {
                std::rethrow_exception(failure);
            }
            co_return;
        };
    }
};

TEST_F(ToolPageViewModelTest, ModesAreSelectedInOrderAndSwitchingEmptiesTheError)
{
    SampleToolPage &page = Sample();
    EXPECT_TRUE(page.HasModes());
    EXPECT_EQ(page.SelectedMode(), page.Encode);
    // A planted error tells the two assignments apart: Encode to Encode leaves "old" in place,
    // Encode to Decode empties it.
    page.ShowError(QStringLiteral("old"));
    page.SetSelectedMode(page.Encode);
    EXPECT_EQ(page.Error(), QStringLiteral("old")) << "the same mode keeps the error";
    page.SetSelectedMode(page.Decode);
    EXPECT_FALSE(page.HasError());
    EXPECT_EQ(page.ModeOf(QStringLiteral("test.mode.decode")), page.Decode);
    EXPECT_THROW((void)page.ModeOf(QStringLiteral("missing")), quorin::core::InvalidOperationException);

    auto &single = *qobject_cast<ToolPageViewModel *>(Page(QStringLiteral("tool.sha")));
    EXPECT_FALSE(single.HasModes()) << "one mode needs no selector";
}

TEST_F(ToolPageViewModelTest, RunsReportCancellationAndFailureAndMarkTheModeOnlyOnSuccess)
{
    SampleToolPage &page = Sample();
    // HasRun needs both a success and MarkRun. The first two rows ask for the mark but fail, the
    // third succeeds without asking, and only "ActionRun" does both. A cancellation is reported
    // with a fixed text, a failure with the message of its exception.
    const struct {
        const char *Name;
        std::exception_ptr Failure;
        bool MarkRun;
        QString Error;
        bool HasRun;
    } cases[] = {
        {"Cancelled", std::make_exception_ptr(quorin::core::OperationCanceledException()), true,
            QStringLiteral("Cancelled."), false},
        {"Failed", std::make_exception_ptr(quorin::core::InvalidDataException(QStringLiteral("Bad input."))), true,
            QStringLiteral("Bad input."), false},
        {"SampleRun", nullptr, false, QString(), false},
        {"ActionRun", nullptr, true, QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The page is shared by the rows, so each starts without an error or a run mark from the
        // row before.
        page.ClearAll();
        AwaitInTest(page.RunAsync(Throwing(c.Failure), c.MarkRun));
        EXPECT_EQ(page.Error(), c.Error);
        EXPECT_EQ(page.Encode->HasRun(), c.HasRun);
        EXPECT_FALSE(page.IsBusy());
    }
    // Missing work is a mistake of the caller: the exception leaves RunAsync instead of becoming
    // the page's error text.
    EXPECT_THROW(AwaitInTest(page.RunAsync({}, true)), quorin::core::ArgumentNullException);
}

TEST_F(ToolPageViewModelTest, ARunWhileBusyReturnsAtOnceWithoutStarting)
{
    SampleToolPage &page = Sample();
    // The action at index 1 stays busy until WaitGate is opened. Execute() starts it without
    // waiting for its end, which leaves the page busy for the steps below.
    quorin::ui::tools::ToolAction *wait = page.Encode->Actions().At(1);
    wait->Command()->Execute();
    ASSERT_TRUE(page.IsBusy());
    // Set after the first run has started, so that a refused run which touched the error before
    // noticing the busy page would be caught.
    page.ShowError(QStringLiteral("kept"));
    bool started = false;
    AwaitInTest(page.RunAsync(
        [&started](std::stop_token) -> QCoro::Task<> {
            started = true;
            co_return;
        },
        true));
    EXPECT_FALSE(started);
    EXPECT_EQ(page.Error(), QStringLiteral("kept"));
    EXPECT_TRUE(page.IsBusy());
    // Only now can the first run end. The mark on the mode then belongs to that run, since the
    // second one never started.
    page.WaitGate.Open();
    ASSERT_TRUE(ProcessUntil([&] { return !page.IsBusy(); }));
    EXPECT_TRUE(page.Encode->HasRun());
}

TEST_F(ToolPageViewModelTest, CopiesSayWhenTheClipboardWillBeCleared)
{
    SampleToolPage &page = Sample();
    // The status names the clearing only for a sensitive copy with a delay above zero: 30 with a
    // plain value and 0 with a sensitive one both give the short text, 30 with a sensitive one
    // gives "30 seconds".
    const struct {
        const char *Name;
        int Delay;
        bool Sensitive;
        QString Status;
    } cases[] = {
        {"PlainCopy", 30, false, QStringLiteral("Copied to the clipboard.")},
        {"SensitiveWithoutClearing", 0, true, QStringLiteral("Copied to the clipboard.")},
        {"SensitiveWithClearing", 30, true,
            QStringLiteral("Copied. The clipboard will be cleared in 30 seconds if it still holds this value.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The delay is saved before the copy because the status text depends on it. The status is
        // emptied because the first two rows expect the same words, and a message left from the
        // first would let the second pass.
        SetClearDelay(c.Delay);
        shell->SetStatusText(QString());
        AwaitInTest(page.CopyAsync(QStringLiteral("value"), c.Sensitive));
        EXPECT_EQ(desktop->Clipboard, QStringLiteral("value"));
        EXPECT_EQ(shell->StatusText(), c.Status);
    }
    // Copying an empty text does nothing, even when marked sensitive. Clipboard and status get
    // known values first so that a change to either would show.
    desktop->Clipboard = QStringLiteral("other");
    shell->SetStatusText(QString());
    AwaitInTest(page.CopyAsync(QString(), true));
    EXPECT_EQ(desktop->Clipboard, QStringLiteral("other"));
    EXPECT_EQ(shell->StatusText(), QString());

    // The secret leaves the clipboard after the delay, when nothing else was copied meanwhile.
    AwaitInTest(page.CopyAsync(QStringLiteral("secret"), true));
    // The delay is still the 30 seconds saved by the last row of the table. A cleared clipboard
    // holds no value at all, which is different from holding an empty string.
    timer.Advance(std::chrono::seconds(30));
    ASSERT_TRUE(ProcessUntil([&] { return !desktop->Clipboard.has_value(); }));
}

TEST_F(ToolPageViewModelTest, SavingASecretAsksFirstAndWritesAtomically)
{
    SampleToolPage &page = Sample();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("encoded.txt"));
    // Set directly and not by a run, so the run mark checked further down can come only from the
    // save.
    page.Encoded->SetText(QStringLiteral("c2VjcmV0"));

    // The picker already has a path to give, so the missing file below is due to the declined
    // question.
    desktop->SavePath = target;
    desktop->ConfirmAnswer = false;
    AwaitInTest(page.SaveOutputAsync(page.Encoded));
    EXPECT_EQ(desktop->ConfirmTexts, QStringList {QStringLiteral("Save a secret to a file?|Save unencrypted|Cancel")});
    EXPECT_FALSE(QFileInfo::exists(target)) << "declined: nothing written";
    EXPECT_TRUE(desktop->SuggestedNames.isEmpty()) << "declined: no picker";

    desktop->ConfirmAnswer = true;
    AwaitInTest(page.SaveOutputAsync(page.Encoded));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("c2VjcmV0"));
    EXPECT_EQ(shell->StatusText(), QStringLiteral("Saved encoded.txt."));
    EXPECT_TRUE(page.Encode->HasRun()) << "a save is a run";

    // A result without a save name is offered as output.txt, and a plain one is not asked about.
    page.Summary->SetText(QStringLiteral("8 characters"));
    // The list still holds the questions of the two saves above. Without a SavePath the picker
    // returns nothing to write to, but the name offered to it is recorded all the same.
    desktop->ConfirmTexts.clear();
    desktop->SavePath.reset();
    AwaitInTest(page.SaveOutputAsync(page.Summary));
    EXPECT_EQ(desktop->SuggestedNames.last(), QStringLiteral("output.txt"));
    EXPECT_TRUE(desktop->ConfirmTexts.isEmpty());

    // A write that fails shows its reason and leaves no file behind: here a file stands where the folder
    // of the target should be.
    desktop->SavePath = target + QStringLiteral("/out.txt");
    shell->SetStatusText(QString());
    AwaitInTest(page.SaveOutputAsync(page.Report));
    EXPECT_TRUE(page.HasError());
    EXPECT_EQ(shell->StatusText(), QString());
    EXPECT_FALSE(QFileInfo::exists(*desktop->SavePath));
    // A null output throws to the caller, unlike a failed write, which ends as an error on the
    // page.
    EXPECT_THROW(AwaitInTest(page.SaveOutputAsync(nullptr)), quorin::core::ArgumentNullException);
}

TEST_F(ToolPageViewModelTest, ASaveWhileBusyWritesNothing)
{
    SampleToolPage &page = Sample();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The report has text and the picker has a path, so the run in progress is what keeps the file
    // from being written.
    page.Report->SetText(QStringLiteral("{}"));
    page.Encode->Actions().At(1)->Command()->Execute();
    ASSERT_TRUE(page.IsBusy());
    desktop->SavePath = dir.filePath(QStringLiteral("report.json"));
    shell->SetStatusText(QString());
    AwaitInTest(page.SaveOutputAsync(page.Report));
    EXPECT_FALSE(QFileInfo::exists(*desktop->SavePath));
    EXPECT_EQ(shell->StatusText(), QString());
    // Lets the waiting run finish before the test returns, so that no coroutine is left using the
    // page.
    page.WaitGate.Open();
    ASSERT_TRUE(ProcessUntil([&] { return !page.IsBusy(); }));
}

TEST_F(ToolPageViewModelTest, ClearAllEmptiesTextsAndKeepsTheOtherKinds)
{
    SampleToolPage &page = Sample();
    // Everything gets a value that differs from its cleared state, so the checks below can tell
    // what was emptied from what was kept.
    page.Input->SetText(QStringLiteral("abc"));
    page.Secret->SetText(QStringLiteral("pw"));
    page.Secret->SetIsRevealed(true);
    page.Format->SetSelectedIndex(1);
    page.Fail->SetIsOn(true);
    page.Rounds->SetValue(2);
    page.Target->SetPath(QStringLiteral("/tmp/x"));
    page.Notice->Set(quorin::ui::tools::ToolSeverity::Error, QStringLiteral("note"));
    // The switch has to be off again before the run: with it on the Encode action ends in an
    // error, and HasRun would stay false.
    page.Fail->SetIsOn(false);
    // The run fills the outputs, so that the empty Encoded text and the missing rows below are the
    // work of the clearing.
    AwaitInTest(page.Encode->Actions().At(0)->Command()->ExecuteAsync());
    ASSERT_TRUE(page.Encode->HasRun());
    // Set after the run, which could otherwise have replaced it.
    page.ShowError(QStringLiteral("e"));

    page.ClearAllCommand()->Execute();
    EXPECT_EQ(page.Input->Text(), QString());
    EXPECT_EQ(page.Secret->Text(), QString());
    EXPECT_FALSE(page.Secret->IsRevealed());
    EXPECT_EQ(page.Encoded->Text(), QString());
    EXPECT_FALSE(page.Rows->HasRows());
    EXPECT_FALSE(page.Encode->HasRun());
    EXPECT_FALSE(page.HasError());
    // Choices, numbers, paths and notes are kept: ClearAll empties texts, masks the secret again
    // and drops results, the run mark and the error.
    EXPECT_EQ(page.Format->SelectedIndex(), 1);
    EXPECT_EQ(page.Rounds->Value(), 2.0);
    EXPECT_EQ(page.Target->Path(), QStringLiteral("/tmp/x"));
    EXPECT_EQ(page.Notice->Text(), QStringLiteral("note"));
    EXPECT_EQ(shell->StatusText(), QStringLiteral("Inputs and results cleared."));
}

TEST_F(ToolPageViewModelTest, LeavingThePageMasksRevealedSecretsAndBackLeadsToTheHub)
{
    SampleToolPage &page = Sample();
    // The page has to be the selected one first, since the masking is tied to leaving it.
    shell->SetSelectedPage(&page);
    page.Secret->SetText(QStringLiteral("pw"));
    page.Secret->SetIsRevealed(true);
    page.Encoded->SetText(QStringLiteral("x"));
    page.Encoded->SetIsRevealed(true);
    EXPECT_TRUE(page.HasParent());
    page.BackToHubCommand()->Execute();
    EXPECT_EQ(shell->SelectedPage(), &Hub());
    EXPECT_FALSE(page.Secret->IsRevealed());
    EXPECT_FALSE(page.Encoded->IsRevealed());
    EXPECT_EQ(page.Secret->Text(), QStringLiteral("pw")) << "values stay";

    // This page has no parent hub, so BackToHub leaves the selection where it is.
    auto &orphan = *qobject_cast<ToolPageViewModel *>(Page(QStringLiteral("tool.sha")));
    shell->SetSelectedPage(&orphan);
    EXPECT_FALSE(orphan.HasParent());
    orphan.BackToHub();
    EXPECT_EQ(shell->SelectedPage(), &orphan);
}

TEST_F(ToolPageViewModelTest, SamplesAreAddedOnceAndNeverMarkTheMode)
{
    SampleToolPage &page = Sample();
    shell->SetSelectedPage(&page);
    // Between this direct call and the two times the page is selected there are several chances to
    // add the samples, yet SamplesAdded must stop at 1.
    page.EnsureSamples();
    shell->SetSelectedPage(&Hub());
    shell->SetSelectedPage(&page);
    EXPECT_EQ(page.SamplesAdded, 1);
    // The page's own actions stand at 0 and 1, and the sample action follows them at 2.
    ASSERT_EQ(page.Encode->Actions().Count(), 3);
    quorin::ui::tools::ToolAction *sample = page.Encode->Actions().At(2);
    EXPECT_EQ(sample->Label(), QStringLiteral("Sample"));
    EXPECT_TRUE(sample->HasIcon());
    AwaitInTest(sample->Command()->ExecuteAsync());
    EXPECT_EQ(page.Input->Text(), QStringLiteral("Hello, world"));
    EXPECT_FALSE(page.Encode->HasRun());

    // An unknown icon name only turns HasIcon off. The label is looked up on its own and is still
    // found.
    const quorin::ui::tools::ToolAction missing(QStringLiteral("test.run"), QStringLiteral("Icon.NoSuchIcon"),
        [](std::stop_token) -> QCoro::Task<> { co_return; });
    EXPECT_FALSE(missing.HasIcon());
    EXPECT_EQ(missing.Label(), QStringLiteral("Encode"));
}

TEST_F(ToolPageViewModelTest, SampleFoldersAreNewPrivateFoldersEveryTime)
{
    const QString first = Sample().SampleFolder();
    const QString second = Sample().SampleFolder();
    EXPECT_NE(first, second);
    for (const QString &folder : {first, second}) {
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir());
        // absolutePath() is the folder that holds this one, so both samples must lie directly in
        // "samples" under the temp root.
        EXPECT_EQ(info.absolutePath(), QDir(fixture.Context->Temp().Root()).filePath(QStringLiteral("samples")));
        // The mask picks out three permission bits, and an empty result means none of them is set.
        // The owner's own rights are not looked at.
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        // The name has 8 digits, 6 digits and 6 lowercase hex digits, joined by hyphens, as in
        // "12345678-123456-0a1b2c".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{6}$")).match(info.fileName()).hasMatch())
            << info.fileName().toStdString();
    }
}

TEST_F(ToolPageViewModelTest, InFindsInputsByKindLabelAndPosition)
{
    SampleToolPage &page = Sample();
    auto *mode = page.Encode;
    EXPECT_EQ(ToolPageViewModel::In<TextField>(mode, QStringLiteral("test.input")), page.Input);
    // The kind may be a base type: asking for ToolField finds the switch under its label.
    EXPECT_EQ(ToolPageViewModel::In<quorin::ui::tools::ToolField>(mode, QStringLiteral("test.fail")), page.Fail);
    // Positions count from 0 among the inputs that match, so with a single match position 1 is
    // already out of range.
    EXPECT_THROW((void)ToolPageViewModel::In<TextField>(mode, QStringLiteral("test.input"), 1),
        quorin::core::ArgumentOutOfRangeException);
    EXPECT_THROW((void)ToolPageViewModel::In<TextField>(mode, QStringLiteral("test.encoded")),
        quorin::core::ArgumentOutOfRangeException)
        << "outputs are never searched";
    EXPECT_THROW((void)ToolPageViewModel::In<TextField>(nullptr, QStringLiteral("test.input")),
        quorin::core::ArgumentNullException);

    // Two inputs may share a label. The mode takes over the new field and returns a plain pointer
    // to it; page.Input stays at position 0 and the new one is found at 1.
    auto *second = mode->AddInput(std::make_unique<TextField>(&page, QStringLiteral("test.input"), std::nullopt));
    EXPECT_EQ(ToolPageViewModel::In<TextField>(mode, QStringLiteral("test.input"), 1), second);
    EXPECT_TRUE(mode->AllFields().contains(second));
}

TEST_F(ToolPageViewModelTest, ALanguageChangeRenewsTheTextsOfModesFieldsAndActions)
{
    SampleToolPage &page = Sample();
    // The counters are attached before the culture changes, and each must read exactly 1: a missed
    // renewal gives 0, a doubled one 2.
    vellix::testing::SignalCounter title(page.Encode, &quorin::ui::tools::ToolMode::TitleChanged);
    vellix::testing::SignalCounter label(page.Input, &quorin::ui::tools::ToolField::TextsChanged);
    vellix::testing::SignalCounter action(page.Encode->Actions().At(0), &quorin::ui::tools::ToolAction::LabelChanged);
    vellix::testing::SignalCounter category(&page, &ToolPageViewModel::CategoryChanged);
    page.Notice->SetText(QStringLiteral("typed"));
    quorin::localization::Localizer::Current().SetCulture(QStringLiteral("de"));
    EXPECT_EQ(title.count(), 1);
    EXPECT_EQ(label.count(), 1);
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(category.count(), 1);
    EXPECT_EQ(page.Encode->Title(), QStringLiteral("Kodieren"));
    EXPECT_EQ(page.Input->Label(), QStringLiteral("Eingabe"));
    EXPECT_EQ(page.Category(), QStringLiteral("Kodierung"));
    EXPECT_EQ(page.Encode->EmptyText(), QStringLiteral("Eingaben ausfüllen und das Werkzeug starten."));
    EXPECT_EQ(page.Notice->Text(), QStringLiteral("typed")) << "a note's text is stored, not translated";
    // This text has no German version, so the English one is shown although the culture is still
    // "de".
    page.Encode->SetEmptyKey(QStringLiteral("test.decode.empty"));
    EXPECT_EQ(page.Encode->EmptyText(), QStringLiteral("Paste Base64 text and decode it.")) << "falls back to English";
}

TEST_F(ToolPageViewModelTest, TheBannerNamesTheClearingDelayOfTheMoment)
{
    SampleToolPage &page = Sample();
    // The banner is asked for again after each change of the setting: 45 adds the last part with
    // "45 s", and 0 leaves that part out.
    SetClearDelay(45);
    EXPECT_EQ(page.SensitiveBanner(),
        QStringLiteral("Sensitive workspace · Everything runs on this computer · Inputs and results are never saved, "
                       "logged or sent · Copied secrets are cleared from the clipboard after 45 s"));
    SetClearDelay(0);
    EXPECT_EQ(page.SensitiveBanner(),
        QStringLiteral("Sensitive workspace · Everything runs on this computer · Inputs "
                       "and results are never saved, logged or sent"));
    // The delay is still 0 here, so the hub must give the short form as well.
    EXPECT_EQ(Hub(QStringLiteral("secrets")).SensitiveBanner(), page.SensitiveBanner());
}

} // namespace
