/*
 * Drives the tabs feature of a reader over a scripted worker and scripted dialogs, from opening
 * and password prompts to closing, pinning, moving to another window and the stored session. A
 * test queues answers or failures first, runs a command or an async call, then compares the tabs,
 * the selection, the calls the worker received and the reported errors. The session tests start a
 * second main reader over the same application context and client, so it restores what the first
 * one stored. Startup files are shared by the whole process, so they are set before the reader
 * that reads them is built and cleared afterwards.
 */
#include "app/Tabs/TabsController.h"

#include "app/Panels/PanelsController.h"
#include "app/PdfCommands.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/StartupArguments.h"
#include "app/Welcome/RecentFileItem.h"
#include "app/Welcome/WelcomePageViewModel.h"
#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SettingsService.h"
#include "platform/storage/StateStore.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ReaderPageFixture.h"
#include "tests/app/kit/AppFixturePdfs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellCommand.h"
#include "ui/shell/ShellViewModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogKind;
using vellix::testing::FakeCall;
using vellix::testing::FakeDocument;
using vellix::testing::FinishStartUp;
using vellix::testing::Paths;

namespace {

// The tabs feature of a reader over the scripted worker: opening, closing, the tab menu and the session.
class TabsControllerTest : public vellix::testing::ReaderPageFixture
{
};

TEST_F(TabsControllerTest, TheOpenTaskAsksForPdfAndOfficeFilesAndOpensTheChosenOnesAsTabs)
{
    FinishStartUp();
    const QString first = Script(QStringLiteral("first.pdf"));
    const QString second = Script(QStringLiteral("second.pdf"));
    // One queued answer holds both paths, so the two tabs come from a single prompt, which the
    // check of the asked kinds confirms.
    m_dialogs->OpenFilesAnswers.push_back({first, second});

    AwaitInTest(m_welcome.OpenCommand()->ExecuteAsync());

    ASSERT_EQ(m_dialogs->AskedKinds(), std::vector<DialogKind> {DialogKind::OpenFiles});
    const auto &asked = m_dialogs->Asked.front();
    EXPECT_EQ(asked.Title, QStringLiteral("Open PDF files"));
    EXPECT_TRUE(asked.AllowMultiple);
    ASSERT_TRUE(asked.Filters);
    ASSERT_EQ(asked.Filters->size(), 2U);
    EXPECT_EQ(asked.Filters->front().Patterns, QStringList {QStringLiteral("*.pdf")});
    EXPECT_EQ(asked.Filters->back().Patterns,
        (QStringList {QStringLiteral("*.docx"), QStringLiteral("*.xlsx"), QStringLiteral("*.pptx")}));
    EXPECT_EQ(Opened(), (QStringList {first, second}));
    EXPECT_EQ(Paths(m_reader.Tabs()), (QStringList {QStringLiteral("first.pdf"), QStringLiteral("second.pdf")}));
    // The file opened last ends up selected, and the target text names its first page.
    EXPECT_EQ(m_reader.SelectedDocument(), m_reader.Tabs().back());
    EXPECT_EQ(m_reader.TargetText(), QStringLiteral("Page 1"));
    // The tab strip reads each tab under the role "tab".
    const auto *documents = m_reader.Documents();
    // The default of -1 makes a missing role fail the next assertion. Without it key() would
    // return 0 for an unknown name, which is the valid number of Qt::DisplayRole.
    const int tabRole = documents->roleNames().key(QByteArrayLiteral("tab"), -1);
    ASSERT_GE(tabRole, 0);
    EXPECT_EQ(documents->data(documents->index(1), tabRole).value<QObject *>(), m_reader.Tabs().back());
    EXPECT_EQ(m_welcome.RecentFiles()->Count(), 2);
    EXPECT_TRUE(m_reader.HasDocuments());
    EXPECT_FALSE(m_reader.HasNoDocuments());
}

TEST_F(TabsControllerTest, ACancelledPickerOpensNothing)
{
    // An empty list is how the scripted picker reports a cancel. Neither the worker nor the recent
    // files may notice it.
    m_dialogs->OpenFilesAnswers.push_back({});
    AwaitInTest(m_welcome.OpenCommand()->ExecuteAsync());
    EXPECT_TRUE(m_client->Opens().empty());
    EXPECT_EQ(m_welcome.RecentFiles()->Count(), 0);
    EXPECT_TRUE(m_reader.HasNoDocuments());
}

TEST_F(TabsControllerTest, AFileAlreadyOpenIsSelectedNotOpenedAgain)
{
    PdfTabViewModel *first = Open(m_reader, QStringLiteral("a.pdf"));
    Open(m_reader, QStringLiteral("b.pdf"));
    // The extra "/./" makes the text differ from the path of the open tab while naming the same
    // file, so a plain string comparison would open it twice.
    const QString sameFile = m_app.Root.path() + QStringLiteral("/./a.pdf");

    // b.pdf was opened last, so the call has to move the selection back to the first tab. The
    // requested page 3 applies to a newly opened document and is ignored here.
    PdfTabViewModel *again = AwaitInTest(m_reader.TabsFeature()->OpenPathAsync(sameFile, 3, true));

    EXPECT_EQ(again, first);
    EXPECT_EQ(m_reader.SelectedDocument(), first);
    EXPECT_EQ(m_client->Opens().size(), 2U);
    EXPECT_EQ(first->CurrentPage(), 1); // no page change for a tab that was already open
}

// Letter case makes two files here: both open.
TEST_F(TabsControllerTest, NamesThatDifferOnlyInLetterCaseAreTwoFiles)
{
    Open(m_reader, QStringLiteral("Report.pdf"));
    Open(m_reader, QStringLiteral("report.pdf"));
    EXPECT_EQ(m_reader.Tabs().size(), 2);
}

// One scripted exchange with the password prompt. Answers holds the reply to each prompt in order,
// with nullopt for a cancelled one, and its size is also the number of prompts expected. Opens and
// ReportsFailure are separate because a cancel gives neither a tab nor an error.
struct PasswordCase {
    const char *Name;
    std::vector<std::optional<QString>> Answers;
    bool Opens;
    bool ReportsFailure;
};

// GoogleTest finds this overload through argument-dependent lookup and prints a failing case by
// its name instead of dumping its bytes.
void PrintTo(const PasswordCase &c, std::ostream *out)
{
    *out << c.Name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class ReaderPasswordTest : public TabsControllerTest, public ::testing::WithParamInterface<PasswordCase>
{
};

// The worker's document is locked with "secret", and each case feeds its answers to one open. The
// prompts, their texts, the final error, the tabs and the recent files are all derived from the
// case.
TEST_P(ReaderPasswordTest, PromptsAtMostThreeTimes)
{
    const PasswordCase &c = GetParam();
    FakeDocument locked = FakeDocument::WithPages(2);
    locked.Password = QStringLiteral("secret");
    const QString path = Script(QStringLiteral("locked.pdf"), locked);
    m_client->AddDocument(path, locked);
    for (const auto &answer : c.Answers) {
        m_dialogs->PasswordAnswers.push_back(answer);
    }

    PdfTabViewModel *tab = AwaitInTest(m_reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));

    EXPECT_EQ(tab != nullptr, c.Opens);
    // Equal sizes prove that the prompting stops in time: three wrong answers give three prompts
    // and no fourth, and a right first answer gives just one. It is an assertion because the title
    // and message checks below rely on the prompts matching the answers.
    ASSERT_EQ(m_dialogs->Asked.size(), c.Answers.size());
    for (std::size_t i = 0; i < m_dialogs->Asked.size(); ++i) {
        EXPECT_EQ(m_dialogs->Asked[i].Title, QStringLiteral("Password required"));
        // Only the first prompt asks neutrally. From index 1 on, the text says that the previous
        // password was wrong.
        EXPECT_EQ(m_dialogs->Asked[i].Message,
            i == 0 ? QStringLiteral("\"locked.pdf\" is protected. Enter its password to open it.")
                   : QStringLiteral("The password for \"locked.pdf\" is not correct. Try again."));
    }
    // Three wrong passwords end in one error for the whole open, not one for each attempt. A
    // cancel leaves no error, even after a wrong answer such as "x".
    if (c.ReportsFailure) {
        ASSERT_EQ(Errors().size(), 1U);
        EXPECT_EQ(Errors().front().first, QStringLiteral("Could not open \"locked.pdf\""));
        EXPECT_EQ(Errors().front().second, QStringLiteral("The document is password protected."));
    } else {
        EXPECT_TRUE(Errors().empty());
    }
    EXPECT_EQ(m_reader.Tabs().size(), c.Opens ? 1 : 0);
    EXPECT_EQ(m_welcome.RecentFiles()->Count(), c.Opens ? 1 : 0);
}

// The last argument names each instance after its case. GoogleTest accepts only letters, digits
// and underscores there and needs the names to be unique, so a new case must follow that too.
INSTANTIATE_TEST_SUITE_P(Answers, ReaderPasswordTest,
    ::testing::Values(PasswordCase {"RightAtOnce", {QStringLiteral("secret")}, true, false},
        PasswordCase {
            "RightAtTheThirdPrompt", {QStringLiteral(""), QStringLiteral("x"), QStringLiteral("secret")}, true, false},
        PasswordCase {"CancelledEndsSilently", {QStringLiteral("x"), std::nullopt}, false, false},
        PasswordCase {
            "ThreeWrongAreReported", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false, true}),
    [](const ::testing::TestParamInfo<PasswordCase> &info) { return std::string(info.param.Name); });

TEST_F(TabsControllerTest, AFailedOpenIsReportedAndChangesNothing)
{
    PdfTabViewModel *kept = Open(m_reader, QStringLiteral("kept.pdf"));
    // Taken once kept.pdf is open, so the comparison at the end shows that the failed open left
    // the stored session as it was.
    const std::optional<QString> session = StoredSession();
    const QString damaged = Script(QStringLiteral("damaged.pdf"));
    // The detail "bad xref" must not reach the user. The reported text follows from the
    // InvalidFormat kind instead.
    m_client->FailNext(FakeCall::Open, PdfException(PdfError::InvalidFormat, QStringLiteral("bad xref")));

    EXPECT_FALSE(AwaitInTest(m_reader.TabsFeature()->OpenFilesAsync({damaged})));

    ASSERT_EQ(Errors().size(), 1U);
    EXPECT_EQ(Errors().front().first, QStringLiteral("Could not open \"damaged.pdf\""));
    EXPECT_EQ(Errors().front().second, QStringLiteral("The file is not a valid PDF or is damaged."));
    EXPECT_EQ(m_reader.Tabs(), QList<PdfTabViewModel *> {kept});
    EXPECT_EQ(m_reader.SelectedDocument(), kept);
    EXPECT_EQ(m_welcome.RecentFiles()->Count(), 1);
    EXPECT_EQ(StoredSession(), session);
}

TEST_F(TabsControllerTest, ALostWorkerIsReportedAndTheNextFileStillOpens)
{
    const QString lost = Script(QStringLiteral("lost.pdf"));
    const QString next = Script(QStringLiteral("next.pdf"));
    // The queued failure is used up by the first open, so lost.pdf fails and next.pdf goes
    // through.
    m_client->FailNext(
        FakeCall::Open, quorin::pdfengine::worker::PdfWorkerException(QStringLiteral("The worker stopped.")));

    // The result is true although one file failed, because another one opened. In the damaged file
    // test, where the only file fails, the same call returns false.
    EXPECT_TRUE(AwaitInTest(m_reader.TabsFeature()->OpenFilesAsync({lost, next})));

    ASSERT_EQ(Errors().size(), 1U);
    // The user sees a general text here, not the message carried by the worker's exception.
    EXPECT_EQ(Errors().front().second, QStringLiteral("The document could not be read. The file may be damaged."));
    EXPECT_EQ(Paths(m_reader.Tabs()), QStringList {QStringLiteral("next.pdf")});
}

TEST_F(TabsControllerTest, DropsKeepPdfAndOfficeFilesAndOfficeFilesBecomeNewA4Tabs)
{
    // The capital ending checks that the drop filter ignores letter case in extensions, although
    // letter case does tell two files apart.
    const QString pdf = Script(QStringLiteral("upper.PDF"));
    const QString word = m_app.PlainFile(QStringLiteral("letter.docx"));
    const QString text = m_app.PlainFile(QStringLiteral("notes.txt"));

    // The text file comes first in the drop, so the filter has to skip it and go on. It leaves
    // neither a tab nor a request to the worker.
    EXPECT_TRUE(AwaitInTest(m_reader.HandleFilesDroppedAsync({text, pdf, word})));

    EXPECT_EQ(Opened().front(), pdf);
    ASSERT_EQ(m_client->Creates().size(), 1U);
    // A create request is a variant of several kinds, and get_if gives null when it holds another
    // kind than the Office conversion.
    const auto *office = std::get_if<quorin::pdfengine::creation::OfficePdfRequest>(&m_client->Creates().front());
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->Path, word);
    // These are the A4 sides in points, at 72 points to an inch of 25.4 mm: 210 / 25.4 * 72 is
    // about 595.28, and 297 / 25.4 * 72 is about 841.89.
    EXPECT_DOUBLE_EQ(office->PageWidth, 595.28);
    EXPECT_DOUBLE_EQ(office->PageHeight, 841.89);
    ASSERT_EQ(m_reader.Tabs().size(), 2);
    PdfTabViewModel *converted = m_reader.Tabs().back();
    EXPECT_EQ(QFileInfo(converted->Path()).fileName(), QStringLiteral("letter.pdf"));
    EXPECT_TRUE(converted->IsNew());
    EXPECT_EQ(m_reader.SelectedDocument(), converted);
    // The converted file is the application's own, not a recent file of the user's.
    EXPECT_EQ(m_welcome.RecentFiles()->Count(), 1);
    // When the filter leaves nothing, the drop counts as not handled.
    EXPECT_FALSE(AwaitInTest(m_reader.HandleFilesDroppedAsync({text})));
}

TEST_F(TabsControllerTest, ClosingSelectsTheTabAtTheSamePlaceAndReleasesTheDocument)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    PdfTabViewModel *b = Open(m_reader, QStringLiteral("b.pdf"));
    PdfTabViewModel *c = Open(m_reader, QStringLiteral("c.pdf"));
    // b is in the middle, at index 1. When it closes, c slides to index 1 and is selected. Closing
    // c then leaves index 1 empty, so the selection falls back to a, and after a there is none.
    m_reader.SetSelectedDocument(b);
    // The spy is attached after the three opens, so the final count of 3 is one signal for each
    // close.
    QSignalSpy documents(&m_reader, &ReaderPageViewModel::DocumentsChanged);

    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeCommand")
                    ->ExecuteAsync(QVariant::fromValue<QObject *>(b)));
    EXPECT_EQ(m_reader.Tabs(), (QList<PdfTabViewModel *> {a, c}));
    EXPECT_EQ(m_reader.SelectedDocument(), c);
    // The list holds b.pdf alone: its document was released in the worker, while those of the tabs
    // still open were left untouched.
    EXPECT_EQ(m_client->Disposed(), QStringList {m_app.Root.filePath(QStringLiteral("b.pdf"))});

    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeCurrentCommand")->ExecuteAsync());
    EXPECT_EQ(m_reader.SelectedDocument(), a);
    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeCurrentCommand")->ExecuteAsync());
    EXPECT_EQ(m_reader.SelectedDocument(), nullptr);
    EXPECT_TRUE(m_reader.HasNoDocuments());
    EXPECT_EQ(m_reader.TargetText(), QString());
    EXPECT_EQ(documents.count(), 3);
}

TEST_F(TabsControllerTest, TheTabMenuClosesAroundPinnedTabsAndStopsWhenACloseIsRefused)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    PdfTabViewModel *b = Open(m_reader, QStringLiteral("b.pdf"));
    PdfTabViewModel *c = Open(m_reader, QStringLiteral("c.pdf"));
    PdfTabViewModel *d = Open(m_reader, QStringLiteral("d.pdf"));
    PdfTabViewModel *e = Open(m_reader, QStringLiteral("e.pdf"));
    // Pinning takes e from the end of the strip to its front, which gives the later closes a
    // pinned tab to step around.
    m_reader.CommandAs<quorin::ui::RelayCommand>("tabs.togglePinCommand")->Execute(QVariant::fromValue<QObject *>(e));
    ASSERT_EQ(m_reader.Tabs(), (QList<PdfTabViewModel *> {e, a, b, c, d}));

    // Only d stands to the right of c, so it is the one tab that goes.
    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeToTheRightCommand")
                    ->ExecuteAsync(QVariant::fromValue<QObject *>(c)));
    EXPECT_EQ(m_reader.Tabs(), (QList<PdfTabViewModel *> {e, a, b, c}));

    // A modified tab asks first; refusing keeps it and stops the rest.
    b->SetIsNew(true);
    // The close of the others passes over the pinned e, closes a without a question and then
    // reaches b, whose prompt is cancelled. The tab a stays closed: a refusal ends the run but
    // undoes nothing.
    m_dialogs->ChoiceAnswers.push_back(quorin::ui::services::DialogChoice::Cancel);
    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeOthersCommand")
                    ->ExecuteAsync(QVariant::fromValue<QObject *>(c)));
    EXPECT_EQ(m_reader.Tabs(), (QList<PdfTabViewModel *> {e, b, c}));
    ASSERT_EQ(m_dialogs->AskedKinds(), std::vector<DialogKind> {DialogKind::Choose});
    EXPECT_EQ(m_dialogs->Asked.back().Title, QStringLiteral("Unsaved changes"));

    // b is still marked as new and asks again. The secondary choice lets it close, and one answer
    // is enough because c has no changes. The pinned e survives even the command that closes all.
    m_dialogs->ChoiceAnswers.push_back(quorin::ui::services::DialogChoice::Secondary);
    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.closeAllCommand")->ExecuteAsync());
    EXPECT_EQ(m_reader.Tabs(), QList<PdfTabViewModel *> {e});
}

TEST_F(TabsControllerTest, PinnedTabsLeadTheStrip)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    PdfTabViewModel *b = Open(m_reader, QStringLiteral("b.pdf"));
    PdfTabViewModel *c = Open(m_reader, QStringLiteral("c.pdf"));

    // A newly pinned tab goes behind those already pinned. Pinning c turns {a, b, c} into {c, a,
    // b}, and pinning b then gives {c, b, a}.
    m_reader.TabsFeature()->TogglePin(c);
    m_reader.TabsFeature()->TogglePin(b);
    EXPECT_EQ(m_reader.Tabs(), (QList<PdfTabViewModel *> {c, b, a}));
    // Toggling a pin also selects the tab: b is selected here, and c once its pin is toggled again
    // below.
    EXPECT_EQ(m_reader.SelectedDocument(), b);

    m_reader.TabsFeature()->TogglePin(c); // unpinned: first place after the pinned ones
    EXPECT_EQ(m_reader.Tabs(), (QList<PdfTabViewModel *> {b, c, a}));
    EXPECT_FALSE(c->IsPinned());
    EXPECT_EQ(m_reader.SelectedDocument(), c);
}

TEST_F(TabsControllerTest, TheTabMenuCopiesAndRevealsTheUsersFileOnly)
{
    PdfTabViewModel *tab = Open(m_reader, QStringLiteral("a.pdf"));
    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.copyTabPathCommand")
                    ->ExecuteAsync(QVariant::fromValue<QObject *>(tab)));
    EXPECT_EQ(m_dialogs->Clipboard, tab->Path());
    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.revealTabCommand")
                    ->ExecuteAsync(QVariant::fromValue<QObject *>(tab)));
    EXPECT_EQ(m_dialogs->Revealed, QStringList {tab->Path()});

    // The Office file becomes a tab whose PDF belongs to the application, which is the case that
    // reveal has to ignore.
    ASSERT_TRUE(AwaitInTest(m_reader.HandleFilesDroppedAsync({m_app.PlainFile(QStringLiteral("new.docx"))})));
    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.revealTabCommand")
                    ->ExecuteAsync(QVariant::fromValue<QObject *>(m_reader.Tabs().back())));
    // The single entry is still the one from a.pdf, so the second reveal did nothing.
    EXPECT_EQ(m_dialogs->Revealed.size(), 1);

    // The panel is hidden and the converted tab is selected at this point, so both checks below
    // can pass only if the command changes the panel and the selection.
    m_reader.Panels()->SetShowProperties(false);
    m_reader.CommandAs<quorin::ui::RelayCommand>("tabs.showTabPropertiesCommand")
        ->Execute(QVariant::fromValue<QObject *>(tab));
    EXPECT_EQ(m_reader.SelectedDocument(), tab);
    EXPECT_TRUE(m_reader.Panels()->ShowProperties());
}

// The palette has no tab to give: its entries close every unpinned tab and move the selected document to a
// window of its own, and the move is not offered without a document.
TEST_F(TabsControllerTest, ThePaletteClosesTheUnpinnedTabsAndMovesTheSelectedOneToANewWindow)
{
    const auto palette = lumivelle::PdfCommands::Create(*m_app.Context, m_reader);
    // Finds a palette entry by its id and gives null for an unknown one, so that a renamed id
    // fails an assertion. The palette owns the entries, so the pointer is valid only as long as
    // the palette is.
    const auto entry = [&palette](const char *id) -> quorin::ui::shell::ShellCommand * {
        const auto found = std::find_if(
            palette.cbegin(), palette.cend(), [id](const auto &command) { return command->Id() == QLatin1String(id); });
        return found == palette.cend() ? nullptr : found->get();
    };
    ASSERT_NE(entry("pdf.closeAll"), nullptr);
    ASSERT_NE(entry("pdf.openInNewWindow"), nullptr);
    // No document is open yet, so the entry refuses to run.
    EXPECT_FALSE(entry("pdf.openInNewWindow")->TryExecute());
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    Open(m_reader, QStringLiteral("b.pdf"));
    PdfTabViewModel *c = Open(m_reader, QStringLiteral("c.pdf"));
    m_reader.TabsFeature()->TogglePin(a);
    m_reader.SetSelectedDocument(c);
    QSignalSpy requested(&m_reader, &ReaderPageViewModel::NewWindowRequested);

    EXPECT_TRUE(entry("pdf.openInNewWindow")->TryExecute());
    // An assertion, because the next line reads the first recorded signal.
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.front().front().value<ReaderPageViewModel *>()->Tabs(), QList<PdfTabViewModel *> {c});

    // TryExecute gives no task to wait for and the tabs close asynchronously, so the event loop
    // runs until only the pinned a is left.
    EXPECT_TRUE(entry("pdf.closeAll")->TryExecute());
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return m_reader.Tabs() == QList<PdfTabViewModel *> {a}; }));
}

TEST_F(TabsControllerTest, ATabMovesToASecondaryReaderWithItsView)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    PdfTabViewModel *b = Open(m_reader, QStringLiteral("b.pdf"));
    // Page 2 differs from the page a document opens on, so a view lost during the move would show.
    b->GoToPage(2);
    QSignalSpy requested(&m_reader, &ReaderPageViewModel::NewWindowRequested);
    // A null tab stands for the selected one. The command below is run without a parameter and
    // moves b in the same way.
    ASSERT_TRUE(m_reader.TabsFeature()->canOpenInNewWindow(nullptr));

    m_reader.CommandAs<quorin::ui::RelayCommand>("tabs.openInNewWindowCommand")->Execute();

    ASSERT_EQ(requested.count(), 1);
    auto *secondary = requested.front().front().value<ReaderPageViewModel *>();
    ASSERT_NE(secondary, nullptr);
    EXPECT_TRUE(secondary->IsSecondary());
    // The comparison is by pointer: the tab object itself changes readers and is not opened a
    // second time.
    EXPECT_EQ(secondary->Tabs(), QList<PdfTabViewModel *> {b});
    EXPECT_EQ(secondary->SelectedDocument(), b);
    EXPECT_EQ(b->CurrentPage(), 2);
    EXPECT_EQ(m_reader.Tabs(), QList<PdfTabViewModel *> {a});
    EXPECT_EQ(m_reader.SelectedDocument(), a);
    // The moved tab left the main session at once.
    EXPECT_FALSE(StoredSession()->contains(QStringLiteral("b.pdf")));

    // Closing the secondary window empties its reader, and this too must not write b.pdf into the
    // main session.
    EXPECT_TRUE(AwaitInTest(secondary->TabsFeature()->CloseWindowAsync()));
    EXPECT_TRUE(secondary->HasNoDocuments());
    EXPECT_FALSE(StoredSession()->contains(QStringLiteral("b.pdf")));
}

// A store that refuses the session (here a trigger of the database) fails a tab click only through the
// safety net: the click itself goes through and nothing reaches Qt's event loop.
TEST_F(TabsControllerTest, ASessionThatCannotBeSavedGoesToTheSafetyNet)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    Open(m_reader, QStringLiteral("b.pdf"));
    // The trigger is added from outside, by the sqlite3 program, once both opens have saved. That
    // order matters because it fires on an update and not on an insert, so the session row has to
    // exist already.
    const auto refuse = vellix::testing::RunProgram(QStringLiteral("sqlite3"),
        {m_app.Context->Database()->FilePath(),
            QStringLiteral(
                "CREATE TRIGGER refuse BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;")});
    ASSERT_EQ(refuse.ExitCode, 0) << refuse.Output.toStdString();
    QStringList failures;
    // The handler records only where the failure happened, which is what the last check compares.
    quorin::ui::SafetyNet::SetHandler(
        [&failures](std::exception_ptr, const QString &where) { failures.append(where); });

    // Writing the property by name goes through Qt's meta-object system, as a binding in QML does,
    // and returns false for an unknown property. Because b was selected, this is a real change and
    // leads to a save.
    EXPECT_TRUE(m_reader.setProperty("selectedDocument", QVariant::fromValue(a)));

    // The handler refers to the local list, so it has to be removed before the test returns.
    quorin::ui::SafetyNet::SetHandler({});
    EXPECT_EQ(m_reader.SelectedDocument(), a);
    EXPECT_EQ(failures, QStringList {QStringLiteral("saving the workspace session")});
}

// The session: stored by the main reader, restored by the next one.
class ReaderSessionTest : public TabsControllerTest
{
protected:
    // Clearing in the destructor also covers a test that ends early at a failed assertion.
    // Otherwise the next main reader in this process would open the leftover files.
    ~ReaderSessionTest() override { lumivelle::StartupArguments::SetFiles({}); }

    // A new main reader, as at the next start, once its restore has finished.
    std::unique_ptr<ReaderPageViewModel> Restart()
    {
        // The false argument makes this a main reader, the kind that restores the session. The
        // first reader is not torn down, so both exist side by side over the same context and
        // client.
        auto reader = std::make_unique<ReaderPageViewModel>(*m_app.Context, m_client, false);
        FinishStartUp();
        return reader;
    }
};

TEST_F(ReaderSessionTest, ARestartBringsBackTheTabsWithTheirViewsAndSkipsADeletedFile)
{
    PdfTabViewModel *a = Open(m_reader, QStringLiteral("a.pdf"));
    PdfTabViewModel *gone = Open(m_reader, QStringLiteral("gone.pdf"));
    PdfTabViewModel *c = Open(m_reader, QStringLiteral("c.pdf"));
    // Page, rotation and zoom are all moved away from the values of a fresh tab, so that a default
    // cannot pass for a restored view.
    a->GoToPage(3);
    a->Rotate(1);
    a->SetZoom(1.5);
    m_reader.TabsFeature()->TogglePin(c);
    m_reader.SetSelectedDocument(a);
    // The file goes only after the session has stored it, so the restore meets an entry with no
    // file behind it.
    QFile::remove(gone->Path());

    const auto next = Restart();

    // Pinning c had made the order {c, a, gone}. Without the deleted file, c and a remain in that
    // order.
    EXPECT_EQ(Paths(next->Tabs()), (QStringList {QStringLiteral("c.pdf"), QStringLiteral("a.pdf")}));
    PdfTabViewModel *restored = next->Tabs().back();
    EXPECT_EQ(next->SelectedDocument(), restored);
    EXPECT_EQ(restored->CurrentPage(), 3);
    EXPECT_EQ(restored->Rotation(), 1);
    EXPECT_DOUBLE_EQ(restored->Zoom(), 1.5);
    // An explicit zoom comes back without a fit mode.
    EXPECT_EQ(restored->FitMode(), lumivelle::reader::FitMode::None);
    EXPECT_TRUE(next->Tabs().front()->IsPinned());
    EXPECT_FALSE(restored->IsPinned());
    // The restore saved what it opened: the deleted file is gone from the stored session.
    EXPECT_FALSE(StoredSession()->contains(QStringLiteral("gone.pdf")));
}

TEST_F(ReaderSessionTest, WithRestoreOffTheStoredSessionIsReplacedByTheCommandLineFiles)
{
    Open(m_reader, QStringLiteral("a.pdf"));
    const QString launched = Script(QStringLiteral("launched.pdf"));
    // Update hands over the current settings and stores the returned ones, so the other values are
    // kept. The session with a.pdf was already saved by then and has to be ignored by the next
    // start.
    m_app.Context->Settings().Update([](quorin::core::settings::AppSettings settings) {
        settings.RestoreWorkspace = false;
        return settings;
    });
    lumivelle::StartupArguments::SetFiles({launched});

    const auto next = Restart();

    // Only the launched file opens. The session is then saved from the tabs that are open, which
    // is how a.pdf drops out of it.
    EXPECT_EQ(Paths(next->Tabs()), QStringList {QStringLiteral("launched.pdf")});
    EXPECT_TRUE(StoredSession()->contains(QStringLiteral("launched.pdf")));
    EXPECT_FALSE(StoredSession()->contains(QStringLiteral("a.pdf")));
}

TEST_F(ReaderSessionTest, AnUnreadableSessionIsNoSessionAndLaunchFilesStillOpen)
{
    // The array is never closed, so the text does not parse as JSON. It is written straight into
    // the state store under the key the reader uses for its session.
    m_app.Context->State().SetText(QStringLiteral("pdf.session"), QStringLiteral(R"({"tabs": [1, 2}")"));
    const QString launched = Script(QStringLiteral("launched.pdf"));
    const QString later = Script(QStringLiteral("later.pdf"));
    lumivelle::StartupArguments::SetFiles({launched});

    const auto next = Restart();
    EXPECT_EQ(Paths(next->Tabs()), QStringList {QStringLiteral("launched.pdf")});
    // The next save replaced the bad row.
    const auto session = m_app.Context->State().GetText(QStringLiteral("pdf.session"));
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->contains(QStringLiteral("launched.pdf")));

    // Later launches still hand their files over.
    m_app.Context->RequestOpenFiles({later});
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return next->Tabs().size() == 2; }));
}

// A file named on the command line, or by a later launch, that does not exist is reported as any failed open is.
TEST_F(ReaderSessionTest, AMissingFileNamedAtLaunchIsReportedLikeAnyFailedOpen)
{
    const QString launched = Script(QStringLiteral("launched.pdf"));
    const QString gone = m_app.Root.filePath(QStringLiteral("gone.pdf"));
    // NamedFiles has to keep a path that does not exist. If it dropped such a path, the reader
    // would have nothing to report.
    lumivelle::StartupArguments::SetFiles(lumivelle::StartupArguments::NamedFiles({gone, launched}));

    const auto next = Restart();

    EXPECT_EQ(Paths(next->Tabs()), QStringList {QStringLiteral("launched.pdf")});
    const std::pair<QString, QString> notFound {
        QStringLiteral("Could not open \"gone.pdf\""), QStringLiteral("The file no longer exists or cannot be read.")};
    // The whole list is compared: the missing file gives exactly one error, and the launched file
    // after it opens without one.
    EXPECT_EQ(Errors(), (std::vector {notFound}));

    const QString alsoGone = m_app.Root.filePath(QStringLiteral("also gone.pdf"));
    m_app.Context->RequestOpenFiles(lumivelle::StartupArguments::NamedFiles({alsoGone}));
    const std::pair<QString, QString> alsoNotFound {
        QStringLiteral("Could not open \"also gone.pdf\""), notFound.second};
    // The later request gives nothing to wait for, so the loop runs until its error appears.
    // Counting the matches leaves room for the first error, which may still be listed.
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return std::ranges::count(Errors(), alsoNotFound) > 0; }));
}

// The start shows the file named at launch first: the stored tabs open behind it and never take the
// screen from it.
TEST_F(ReaderSessionTest, AFileNamedAtLaunchOpensFirstAndTheStoredTabsOpenBehindIt)
{
    Open(m_reader, QStringLiteral("a.pdf"));
    PdfTabViewModel *b = Open(m_reader, QStringLiteral("b.pdf"));
    m_reader.SetSelectedDocument(b);
    const QString launched = Script(QStringLiteral("launched.pdf"));
    lumivelle::StartupArguments::SetFiles({launched});
    // The number of opens so far is also the index of the first open the new reader makes. With
    // a.pdf and b.pdf opened it is 2, so Opens()[2] must be launched.pdf.
    const std::size_t before = m_client->Opens().size();

    const auto next = Restart();

    ASSERT_GT(m_client->Opens().size(), before);
    EXPECT_EQ(QFileInfo(m_client->Opens()[before].Path).fileName(), QStringLiteral("launched.pdf"));
    // The stored tabs keep their own order behind the launched file. b was the selected tab in the
    // session, but the restore must not bring that selection back over the launched file.
    EXPECT_EQ(Paths(next->Tabs()),
        (QStringList {QStringLiteral("launched.pdf"), QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    ASSERT_NE(next->SelectedDocument(), nullptr);
    EXPECT_EQ(next->SelectedDocument()->Path(), launched);
}

TEST_F(ReaderSessionTest, ACommandLineFileThatWasInTheSessionOpensOnce)
{
    const QString a = Open(m_reader, QStringLiteral("a.pdf"))->Path();
    lumivelle::StartupArguments::SetFiles({a});
    // One file has been opened so far, and the restart may add just one more open, although both
    // the command line and the session name it.
    const std::size_t before = m_client->Opens().size();

    const auto next = Restart();

    EXPECT_EQ(next->Tabs().size(), 1);
    EXPECT_EQ(m_client->Opens().size(), before + 1);
}

TEST_F(ReaderSessionTest, ASecondaryReaderNeverRestoresNorSavesTheSession)
{
    Open(m_reader, QStringLiteral("a.pdf"));
    const std::optional<QString> stored = StoredSession();
    // The true argument makes this a secondary reader. The stored session holds a.pdf at this
    // point, so an empty reader shows that nothing was restored.
    ReaderPageViewModel secondary(*m_app.Context, m_client, true);
    FinishStartUp();
    EXPECT_TRUE(secondary.HasNoDocuments());
    Open(secondary, QStringLiteral("b.pdf"));
    // The session text is unchanged although the secondary reader has opened a tab of its own.
    EXPECT_EQ(StoredSession(), stored);
}

TEST_F(TabsControllerTest, TheNewWindowEntryIsEnabledOnlyWithATab)
{
    // Null falls back to the selected tab, and there is none yet.
    EXPECT_FALSE(m_reader.TabsFeature()->canOpenInNewWindow(nullptr));
    EXPECT_FALSE(m_reader.CommandAs<quorin::ui::RelayCommand>("tabs.openInNewWindowCommand")->CanExecute());
    PdfTabViewModel *tab = Open(m_reader, QStringLiteral("a.pdf"));
    EXPECT_TRUE(m_reader.CommandAs<quorin::ui::RelayCommand>("tabs.openInNewWindowCommand")->CanExecute());
    EXPECT_TRUE(m_reader.TabsFeature()->canOpenInNewWindow(tab));
}

TEST_F(TabsControllerTest, ARecentEntryOpensThroughTheReader)
{
    const QString path = Script(QStringLiteral("recent.pdf"));
    (void)AwaitInTest(m_reader.TabsFeature()->OpenFilesAsync({path}));
    // The tab has to close first. With the file still open, the recent entry would only select its
    // tab and the count of opens would stay at 1. The entry itself outlives the tab.
    AwaitInTest(m_reader.TabsFeature()->CloseCurrentAsync());
    ASSERT_EQ(m_welcome.RecentFiles()->Count(), 1);

    // Execute starts the open without giving a task to wait for, so the test runs the event loop
    // until the worker has seen the second open.
    m_welcome.OpenRecentCommand()->Execute(QVariant::fromValue<QObject *>(m_welcome.RecentFiles()->At(0)));
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return m_client->Opens().size() == 2; }));

    AwaitInTest(m_reader.CommandAs<quorin::ui::AsyncRelayCommand>("tabs.openRecentCommand")
                    ->ExecuteAsync(QVariant())); // no item: nothing
    EXPECT_EQ(m_client->Opens().size(), 2U);
    EXPECT_EQ(Paths(m_reader.Tabs()), QStringList {QStringLiteral("recent.pdf")});
}

// The main window's reader opens the command line's files once the pages exist, then each later
// launch's files.
TEST(ReaderLaunchFilesTest, OpensTheFilesOfTheLaunchAndOfLaterLaunches)
{
    QTemporaryDir files;
    const QString first = vellix::testing::FixturePlainPdf(files);
    const QString later = vellix::testing::FixtureThreePagePdf(files);
    // Set before the application context is built, because its reader picks up the startup files
    // as it starts.
    lumivelle::StartupArguments::SetFiles({first});
    AppTestContext app;
    auto *reader = app.PageOf<ReaderPageViewModel>();
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return reader->Tabs().size() == 1; }));
    // This test has no session fixture to clear the files for it, so it does so itself once the
    // first tab is there.
    lumivelle::StartupArguments::SetFiles({});

    app.Context->RequestOpenFiles({later});
    EXPECT_TRUE(vellix::testing::RunUntil([&] { return reader->Tabs().size() == 2; }));
    // The file of the later launch is added behind the first one, which stays open.
    EXPECT_EQ(reader->Tabs().back()->Path(), later);
}

} // namespace
