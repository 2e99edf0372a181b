#include "app/App.h"

#include "app/PdfModule.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/StartupArguments.h"
#include "app/Tabs/TabsController.h"
#include "app/Welcome/RecentFileItem.h"
#include "app/Welcome/WelcomePageViewModel.h"
#include "engine/worker/PdfWorkerStarters.h"
#include "platform/core/AppPaths.h"
#include "platform/core/diagnostics/StartupTimeline.h"
#include "platform/core/integration/SingleInstance.h"
#include "platform/jobs/JobModel.h"
#include "platform/storage/SqliteJobStore.h"
#include "tests/app/AppTestContext.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerTestFiles.h"
#include "tests/ui/services/DialogDriver.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/hosting/QuorinRendering.h"
#include "ui/shell/ShellViewModel.h"

#include <QFile>
#include <QHash>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::WelcomePageViewModel;
using quorin::core::diagnostics::StartupTimeline;
using quorin::ui::hosting::FirstScreen;
using vellix::testing::RunUntil;

namespace {

// The application as the entry point starts it, offscreen, with a file named at launch: its own data root,
// the single-instance claim (so that this process owns the database and its housekeeping) and a real
// worker process.
class AppTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { quorin::ui::hosting::QuorinRendering::UseSoftwareRendering(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_files.Root.isValid());
        m_previousRoot = qgetenv("QUORIN_DATA_ROOT");
        qputenv("QUORIN_DATA_ROOT", m_files.Root.filePath(QStringLiteral("app-data")).toUtf8());
        lumivelle::PdfModule::SetWorkerStarter(
            quorin::pdfengine::worker::PdfWorkerStarters::Process(vellix::testing::WorkerProgram()));
    }

    void TearDown() override
    {
        lumivelle::StartupArguments::SetFiles({});
        if (quorin::core::platform::SingleInstance *instance = quorin::core::platform::SingleInstance::Current()) {
            instance->Dispose();
        }
        qputenv("QUORIN_DATA_ROOT", m_previousRoot);
    }

    [[nodiscard]] quorin::core::AppPaths Paths() const
    {
        return quorin::core::AppPaths(
            QString::fromLatin1(lumivelle::PdfModule::ProductId), m_files.Root.filePath(QStringLiteral("app-data")));
    }

    // A finished job of two months ago, which the database's housekeeping removes.
    void LeaveOldFinishedJob() const
    {
        auto previous = quorin::ui::hosting::QuorinContext::Create(std::make_shared<lumivelle::PdfModule>(),
            m_files.Root.filePath(QStringLiteral("app-data")), quorin::ui::hosting::InstanceRole::Secondary);
        quorin::jobs::JobSnapshot job;
        job.Id = QUuid::createUuid();
        job.Definition.Kind = QStringLiteral("test.old");
        job.Definition.DisplayName = QStringLiteral("Long done");
        job.State = quorin::jobs::JobState::Completed;
        job.CreatedAt = QDateTime::currentDateTimeUtc().addDays(-60);
        quorin::storage::SqliteJobStore(previous->Database()).Save(job);
        vellix::testing::AwaitInTest(previous->ShutdownJobsAsync());
        previous->Dispose();
    }

    [[nodiscard]] QString Log() const
    {
        QFile file(Paths().Logs() + QStringLiteral("/lumi-velle.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    template<typename Page>
    static Page *PageOf(const quorin::ui::shell::ShellViewModel &shell)
    {
        for (quorin::ui::shell::PageViewModel *page : shell.AllPages()) {
            if (auto *typed = qobject_cast<Page *>(page)) {
                return typed;
            }
        }
        return nullptr;
    }

    // The visible main window (dialogs are not counted).
    static QQuickWindow *MainWindow()
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->objectName() != QStringLiteral("CodeDialog")) {
                return qobject_cast<QQuickWindow *>(window);
            }
        }
        return nullptr;
    }

    // The window named after the open three-page document, then real keys: "Go to page" typed over the
    // current page number, and rotation by its alternate key (the "+" key without Shift on most layouts).
    static void UseTheReaderFromTheKeyboard(ReaderPageViewModel &reader)
    {
        QQuickWindow *window = MainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->title(), QStringLiteral("launched.pdf \u2013 Vellix"));
        window->requestActivate();
        ASSERT_TRUE(RunUntil([window] { return QGuiApplication::focusWindow() == window; }));
        lumivelle::reader::PdfTabViewModel *tab = reader.SelectedDocument();
        ASSERT_EQ(tab->CurrentPage(), 1);

        QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
        QQuickWindow *prompt = nullptr;
        ASSERT_TRUE(RunUntil([&prompt] { return (prompt = vellix::testing::OpenCodeDialog()) != nullptr; }));
        vellix::testing::TypeText(prompt, QStringLiteral("2"));
        vellix::testing::PressKey(prompt, Qt::Key_Return);
        ASSERT_TRUE(RunUntil([tab] { return tab->CurrentPage() == 2; })) << tab->CurrentPage();

        window->requestActivate();
        ASSERT_TRUE(RunUntil([window] { return QGuiApplication::focusWindow() == window; }));
        QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(RunUntil([tab] { return tab->Rotation() != 0; }));
    }

    vellix::testing::AppTestContext m_files; // only for its folder and its PDFs; the application has its own root
    QByteArray m_previousRoot;
};

TEST_F(AppTest, AFileNamedAtLaunchIsTheFirstScreenAndTheRestWaitsForItsPage)
{
    const QString document = m_files.PagesPdf(QStringLiteral("launched.pdf"), 3);
    LeaveOldFinishedJob();
    lumivelle::StartupArguments::SetFiles({document});
    ASSERT_TRUE(quorin::core::platform::SingleInstance::Start(
        QString::fromLatin1(lumivelle::PdfModule::ProductId), Paths().Root(), {}));
    // What the handlers below record outlives the application, whose teardown may still signal them.
    bool started = false;
    bool exited = false;
    std::optional<bool> recordedAfterThePage;
    std::vector<bool> thumbnailsAfterThePage;
    QHash<const QObject *, bool> watched;
    lumivelle::App app;
    QObject::connect(&app, &lumivelle::App::Started, &app, [&started] { started = true; });
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(RunUntil([&app] { return app.Shell() != nullptr; }));
    auto *reader = PageOf<ReaderPageViewModel>(*app.Shell());
    auto *welcome = PageOf<WelcomePageViewModel>(*app.Shell());
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(welcome, nullptr);
    // The recent list is written once the page is on screen.
    QObject::connect(reader->TabsFeature(), &lumivelle::tabs::TabsController::RecentFilesChanged, &app,
        [&recordedAfterThePage] { recordedAfterThePage = FirstScreen::IsShown(); });
    // The thumbnails are drawn once the page is on screen, never before it.
    const auto watchThumbnails = [reader, &app, &thumbnailsAfterThePage, &watched] {
        for (lumivelle::reader::PdfTabViewModel *tab : reader->Tabs()) {
            for (lumivelle::reader::PdfPageViewModel *page : tab->Pages()) {
                if (!std::exchange(watched[page], true)) {
                    QObject::connect(page, &lumivelle::reader::PdfPageViewModel::ThumbnailChanged, &app,
                        [&thumbnailsAfterThePage] { thumbnailsAfterThePage.push_back(FirstScreen::IsShown()); });
                }
            }
        }
    };
    watchThumbnails(); // the document may have opened already
    QObject::connect(reader, &ReaderPageViewModel::DocumentsChanged, &app, watchThumbnails);
    // The window opened on the reader: the welcome page was never shown.
    EXPECT_EQ(app.Shell()->RecentPageIds(), QStringList {QString::fromLatin1(ReaderPageViewModel::PageId)});

    ASSERT_TRUE(RunUntil([&started] { return started; }, 60000)) << Log().toStdString();
    EXPECT_EQ(app.Shell()->RecentPageIds(), QStringList {QString::fromLatin1(ReaderPageViewModel::PageId)});
    ASSERT_NE(reader->SelectedDocument(), nullptr);
    // "ready" was marked at the frame that showed the first page's image, after the window was built.
    EXPECT_TRUE(reader->SelectedDocument()->Pages().front()->HasImage());
    EXPECT_TRUE(FirstScreen::IsContentSynchronised());
    const std::vector<StartupTimeline::Entry> marks = StartupTimeline::Snapshot();
    ASSERT_GE(marks.size(), 2U);
    EXPECT_EQ(marks.back().Name, QStringLiteral("ready"));
    EXPECT_EQ(marks[marks.size() - 2].Name, QStringLiteral("window built"));
    EXPECT_EQ(recordedAfterThePage, std::optional(true));
    ASSERT_TRUE(RunUntil([&thumbnailsAfterThePage] { return !thumbnailsAfterThePage.empty(); }));
    EXPECT_EQ(std::ranges::count(thumbnailsAfterThePage, false), 0);

    // The housekeeping ran after the first screen was logged.
    ASSERT_TRUE(RunUntil([this] { return Log().contains(QStringLiteral("Removed 1 finished jobs")); }))
        << Log().toStdString();
    const QString log = Log();
    EXPECT_LT(
        log.indexOf(QStringLiteral("Startup timeline: ")), log.indexOf(QStringLiteral("Removed 1 finished jobs")));

    UseTheReaderFromTheKeyboard(*reader);

    // The welcome page lists the file once the user goes there.
    app.Shell()->Navigate(QString::fromLatin1(WelcomePageViewModel::PageId));
    EXPECT_EQ(MainWindow()->title(), QStringLiteral("Vellix - PDF Workspace"));
    ASSERT_EQ(welcome->RecentFiles()->Count(), 1);
    EXPECT_EQ(welcome->RecentFiles()->At(0)->Path(), document);

    QObject::connect(&app, &lumivelle::App::Exited, &app, [&exited] { exited = true; });
    app.RequestShutdown();
    ASSERT_TRUE(RunUntil([&exited] { return exited; }));
}

} // namespace
