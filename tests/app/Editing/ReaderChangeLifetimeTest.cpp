// A document change while its reader goes away or the application quits: the change ends without
// touching the reader that is gone, and quitting waits for a running change before it asks about the tabs.

#include "app/Editing/EditingController.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfPagePlan;
using quorin::ui::services::DialogChoice;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::DialogKind;
using vellix::testing::FakeDocument;
using vellix::testing::FakePdfWorkerClient;
using vellix::testing::ScriptedDialogService;

namespace {

// Runs task to its end, keeping what it gave; Ended says whether it has ended.
template<typename T>
class Running
{
public:
    // Calling Run starts the task at once, up to its first real wait, so a task that never waits
    // has ended when the constructor returns. The coroutine writes through this, so the object
    // must stay in place until the task ends.
    explicit Running(QCoro::Task<T> task)
        : m_run(Run(std::move(task)))
    { }

    [[nodiscard]] bool Ended() const { return m_result.has_value(); }
    // Valid only once Ended is true, as the optional is empty before that.
    [[nodiscard]] const T &Result() const { return *m_result; }

private:
    QCoro::Task<> Run(QCoro::Task<T> task) { m_result = co_await std::move(task); }

    // Must be declared before m_run: members are built in this order, and the coroutine may store
    // its result while m_run is being initialised.
    std::optional<T> m_result;
    QCoro::Task<> m_run;
};

class ReaderChangeLifetimeTest : public ::testing::Test
{
protected:
    ReaderChangeLifetimeTest()
    {
        // The scripted dialogs are put in place before a test builds its reader, and events
        // already posted are handled before the test begins.
        m_app.Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents();
    }

    // The fake client has to know the path, here as a three-page document, before the reader opens
    // it.
    PdfTabViewModel *Open(ReaderPageViewModel &reader, const QString &name)
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, FakeDocument::WithPages(3));
        return AwaitInTest(reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));
    }

    // Names of the PDFs directly in the work folder, compared before and after a change to find
    // leftovers.
    [[nodiscard]] QStringList WorkingCopies() const
    {
        return QDir(m_app.Context->WorkFolder().Path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

    // Declared first and so destroyed last, after the client and the dialogs held below.
    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
};

// What a reader was doing when it went away: a change of a tab, or writing pages of one to a file (whose
// writer opens the file once to check it before it takes its place).
struct GoneCase {
    const char *Name;
    std::function<QCoro::Task<bool>(ReaderPageViewModel &reader, PdfTabViewModel *tab, const QString &target)> Start;
    // How many more times the client is asked to open a file once the reader is gone.
    std::size_t WriterOpens;
};

// googletest calls this to print a parameter, so a failure shows the case's name instead of raw
// bytes.
void PrintTo(const GoneCase &c, std::ostream *out)
{
    *out << c.Name;
}

class ReaderGoneDuringChangeTest : public ReaderChangeLifetimeTest, public ::testing::WithParamInterface<GoneCase>
{
};

} // namespace

// The change is held inside the worker client, the reader is destroyed, and only then may the
// compose finish. Its outcome thus arrives when there is no reader left to show it.
TEST_P(ReaderGoneDuringChangeTest, TheChangeEndsQuietlyAndLeavesNoWorkingCopy)
{
    auto reader = std::make_unique<ReaderPageViewModel>(*m_app.Context, m_client, true);
    PdfTabViewModel *tab = Open(*reader, QStringLiteral("a.pdf"));
    ASSERT_NE(tab, nullptr);
    const QStringList before = WorkingCopies();
    const QString target = m_app.Root.filePath(QStringLiteral("saved.pdf"));
    // Must come before the start, or the compose could finish while the reader still exists.
    m_client->HoldComposes();

    Running<bool> change(GetParam().Start(*reader, tab, target));
    ASSERT_EQ(m_client->HeldComposeCount(), 1);
    EXPECT_TRUE(reader->IsBusy());
    EXPECT_FALSE(reader->Shared().Changes().IsIdle());
    const std::size_t opens = m_client->Opens().size();
    // The tab belongs to the reader, so neither may be used from here on.
    reader.reset();
    m_client->ReleaseComposes();

    ASSERT_TRUE(vellix::testing::RunUntil([&] { return change.Ended(); }));
    // A change whose reader is gone reports false, even though its compose was allowed to finish.
    EXPECT_FALSE(change.Result());
    EXPECT_EQ(WorkingCopies(), before) << "no copy of the change is left behind";
    EXPECT_EQ(m_client->Opens().size(), opens + GetParam().WriterOpens)
        << "nothing more is asked for the reader that is gone";
}

INSTANTIATE_TEST_SUITE_P(Changes, ReaderGoneDuringChangeTest,
    ::testing::Values(
        GoneCase {"change",
            [](ReaderPageViewModel &reader, PdfTabViewModel *tab, const QString &) {
                return reader.Editing()->ChangeAsync(tab, {PdfPagePlan {0, 2, 0, 0, 0}, PdfPagePlan {0, 0, 1, 0, 0}});
            },
            0},
        GoneCase {"page writing",
            [](ReaderPageViewModel &reader, PdfTabViewModel *tab, const QString &target) {
                // The lambda captures nothing and takes its values as parameters, because a
                // coroutine keeps its parameters but not the closure, which is gone once the call
                // returns. The target is copied for the same reason. The reader is used only to
                // start the writing, never after the wait, when it may be gone.
                return [](ReaderPageViewModel &reader, PdfTabViewModel *tab, QString target) -> QCoro::Task<bool> {
                    co_return (co_await reader.Editing()->WritePagesAsync(tab, target, {0, 1}, true)).has_value();
                }(reader, tab, target);
            },
            1}));

// The order under test is change, then question, then quit. The answer is queued early, so an
// empty Asked list while the compose is held shows that quitting has not yet got as far as asking.
TEST_F(ReaderChangeLifetimeTest, QuittingWaitsForARunningChangeThenAsksAboutItsTab)
{
    ReaderPageViewModel reader(*m_app.Context, m_client, false);
    PdfTabViewModel *tab = Open(reader, QStringLiteral("a.pdf"));
    ASSERT_NE(tab, nullptr);
    m_client->HoldComposes();
    Running<bool> change(reader.Editing()->ChangeAsync(tab, {PdfPagePlan {0, 1, 0, 0, 0}}));
    ASSERT_EQ(m_client->HeldComposeCount(), 1);

    m_dialogs->ChoiceAnswers.push_back(DialogChoice::Secondary); // drop the change
    Running<bool> quitting(reader.CanCloseAsync());
    // Gives quitting a chance to go on, so that it is seen to wait rather than just not to have
    // run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(quitting.Ended()) << "quitting waits while the change runs";
    EXPECT_TRUE(m_dialogs->Asked.empty());

    m_client->ReleaseComposes();
    ASSERT_TRUE(vellix::testing::RunUntil([&] { return quitting.Ended(); }));
    // Not waited for separately: by the time quitting ends, the change must have ended already.
    ASSERT_TRUE(change.Ended());
    EXPECT_TRUE(change.Result());
    EXPECT_TRUE(quitting.Result());
    EXPECT_EQ(m_dialogs->AskedKinds(), std::vector<DialogKind> {DialogKind::Choose})
        << "the tab the change modified is asked about once the change is shown";
    ASSERT_NE(reader.SelectedDocument(), nullptr);
    // The plan had one entry, so the three-page document now has one page, which shows that the
    // change reached the tab.
    EXPECT_EQ(reader.SelectedDocument()->PageCount(), 1);
}

TEST_F(ReaderChangeLifetimeTest, QuittingWithNoChangeRunningDoesNotWait)
{
    ReaderPageViewModel reader(*m_app.Context, m_client, false);
    ASSERT_NE(Open(reader, QStringLiteral("a.pdf")), nullptr);
    Running<bool> quitting(reader.CanCloseAsync());
    // Checked without running the event loop, so quitting has to finish within the call itself.
    EXPECT_TRUE(quitting.Ended());
    EXPECT_TRUE(quitting.Result());
}
