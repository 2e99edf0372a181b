// The batch page's view over a real page in the running application, driven by real pointer, wheel and key
// input: files and a folder added through the pickers, an action chosen with the keys, its settings typed,
// steps added, moved and saved as a workflow, the workflow deleted, a batch started and a folder watched.
// Screenshots in the Light and Dark themes (the 2x run repeats them at twice the scale).

#include "app/Batch/BatchController.h"
#include "app/Batch/BatchPageViewModel.h"
#include "app/Batch/WorkflowStep.h"
#include "app/Batch/WorkflowStore.h"
#include "platform/jobs/JobQueue.h"
#include "platform/localization/Localizer.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/DialogViewFixture.h"
#include "tests/support/RunUntil.h"

#include <QDir>
#include <QFile>
#include <QWheelEvent>

#include <gtest/gtest.h>

using lumivelle::batch::BatchPageViewModel;
using quorin::core::settings::ThemePreference;
using vellix::testing::RunUntil;

namespace {

class BatchPageViewTest : public vellix::testing::DialogViewFixture
{
protected:
    void SetUp() override
    {
        // The jobs the tests start run in a worker process of their own, as in the application, so that
        // they share no engine state with other tests.
        m_app = std::make_unique<vellix::testing::AppTestContext>(lumivelle::PdfModule::DefaultWorkerStarter());
        m_app->Context->SetDialogs(m_dialogs);
        m_page = std::make_unique<BatchPageViewModel>(*m_app->Context);
        LoadView(QUrl(QStringLiteral("qrc:/Lumivelle/Batch/BatchPageView.qml")), m_page.get());
    }

    void TearDown() override
    {
        m_view.Unload();
        m_page.reset();
        // The jobs a test started end first: a job cut off by the shutdown could still be running when the
        // application's services go.
        EXPECT_TRUE(vellix::testing::RunUntil([this] { return m_app->Context->Jobs()->ActiveCount() == 0; }, 120000));
        vellix::testing::AwaitInTest(m_app->Context->ShutdownJobsAsync());
        m_app.reset();
    }

    [[nodiscard]] lumivelle::batch::BatchController &Batch() const { return *m_page->Batch(); }
    [[nodiscard]] QString Text(const QString &name) const { return m_view.Read(name, "text").toString(); }
    [[nodiscard]] bool Enabled(const QString &name) const { return m_view.Read(name, "enabled").toBool(); }

    // Turns the mouse wheel over the settings column until the named item is inside it.
    void Reveal(const QString &name)
    {
        QQuickItem *item = Item(name);
        QQuickItem *column = Item(QStringLiteral("settingsColumn"));
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QPointF over = column->mapToScene(QPointF(column->width() / 2, column->height() / 2));
        for (int turn = 0; turn < 60; ++turn) {
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const double bottom = column->mapToScene(QPointF(0, column->height())).y();
            const double top = column->mapToScene(QPointF(0, 0)).y();
            if (box.top() >= top && box.bottom() <= bottom) {
                return;
            }
            const int delta = box.bottom() > bottom ? -120 : 120;
            QWheelEvent wheel(over, m_view.Window()->mapToGlobal(over), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_view.Window(), &wheel);
            m_view.AdvanceAnimations(1000); // the list glides to where the wheel sent it
            m_view.Settle();
        }
        FAIL() << "could not scroll to " << name.toStdString() << " at "
               << item->mapToScene(QPointF(0, 0)).y() << " in a column of height " << column->height() << " contentY "
               << column->property("contentY").toDouble() << " of " << column->property("contentHeight").toDouble();
    }

    void ClickShown(const QString &name)
    {
        Reveal(name);
        Click(name);
    }

    // Focuses the named box with a click and replaces its text by typing.
    void TypeInto(const QString &name, const QString &text)
    {
        ClickShown(name);
        Press(Qt::Key_A, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        Type(text);
    }

    // Moves a combo box's choice with the arrow keys, as a keyboard user does.
    void Choose(const QString &name, int steps)
    {
        ClickShown(name);
        Press(Qt::Key_Escape); // the click opened its list
        for (int i = 0; i < std::abs(steps); ++i) {
            Press(steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    [[nodiscard]] QString Shots(const QString &stem)
    {
        const QString scale = QStringLiteral("%1x").arg(qRound(m_view.Window()->devicePixelRatio()));
        QString last;
        for (const auto &[theme, name] :
            {std::pair {ThemePreference::Light, "light"}, std::pair {ThemePreference::Dark, "dark"}}) {
            ApplyTheme(theme);
            m_view.Window()->setColor(m_theme.Lookup(QStringLiteral("Quorin.CanvasBrush")).value<QColor>());
            m_view.Settle();
            last = m_view.Screenshot(QStringLiteral("%1-%2-%3.png").arg(stem, QString::fromLatin1(name), scale));
        }
        ApplyTheme(ThemePreference::Light);
        m_view.Settle();
        return last;
    }

    std::unique_ptr<vellix::testing::AppTestContext> m_app;
    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs =
        std::make_shared<vellix::testing::ScriptedDialogService>();
    std::unique_ptr<BatchPageViewModel> m_page;
};

TEST_F(BatchPageViewTest, ScreenshotsOfAWorkflowBuiltSavedStartedAndWatchedWithRealInput)
{
    EXPECT_TRUE(Visible(QStringLiteral("emptyState")));
    EXPECT_FALSE(Visible(QStringLiteral("fileList")));
    EXPECT_FALSE(Enabled(QStringLiteral("startButton")));
    EXPECT_EQ(Text(QStringLiteral("problemText")), QStringLiteral("Choose an output folder."));
    EXPECT_EQ(Text(QStringLiteral("summary")), QStringLiteral("Files: 0"));
    (void)Shots(QStringLiteral("batch-page-empty"));

    // Two files from the picker, then a folder with two more.
    m_dialogs->OpenFilesAnswers.push_back(
        {m_app->PagesPdf(QStringLiteral("Annual report.pdf"), 3), m_app->Pdf(QStringLiteral("Invoice <i>7.pdf"))});
    Click(QStringLiteral("addFilesButton"));
    const QString folder = m_app->Root.filePath(QStringLiteral("scans"));
    QDir().mkpath(folder);
    QFile::copy(m_app->Pdf(QStringLiteral("x.pdf")), QDir(folder).filePath(QStringLiteral("Scan 2.pdf")));
    QFile::copy(m_app->Pdf(QStringLiteral("y.pdf")), QDir(folder).filePath(QStringLiteral("scan 1.PDF")));
    m_dialogs->OpenFolderAnswers.push_back(folder);
    Click(QStringLiteral("addFolderButton"));
    ASSERT_TRUE(RunUntil([&] { return Batch().Files().Count() == 4; }));
    m_view.Settle();
    EXPECT_TRUE(Visible(QStringLiteral("fileList")));
    EXPECT_FALSE(Visible(QStringLiteral("emptyState")));
    EXPECT_EQ(Text(QStringLiteral("summary")), QStringLiteral("Files: 4"));
    EXPECT_EQ(Text(QStringLiteral("outputFolderBox")), m_app->Root.filePath(QStringLiteral("Processed")));
    EXPECT_FALSE(Visible(QStringLiteral("problemNotice")));
    EXPECT_TRUE(Enabled(QStringLiteral("startButton")));

    // Add a watermark, chosen with the keys: its settings show, with its own suffix and text.
    Choose(QStringLiteral("actionBox"), 5);
    EXPECT_EQ(Batch().ActionIndex(), 5);
    EXPECT_TRUE(Visible(QStringLiteral("stampSettings")));
    EXPECT_FALSE(Visible(QStringLiteral("compressSettings")));
    EXPECT_EQ(Text(QStringLiteral("stampTextBox")), QStringLiteral("CONFIDENTIAL"));
    EXPECT_EQ(Text(QStringLiteral("suffixBox")), QStringLiteral("-watermark"));
    TypeInto(QStringLiteral("stampTextBox"), QStringLiteral("DRAFT {n}"));
    EXPECT_EQ(Batch().StampText(), QStringLiteral("DRAFT {n}"));
    ClickShown(QStringLiteral("addStepButton"));

    // Then compress as a second step, moved up to run first.
    Choose(QStringLiteral("actionBox"), -5);
    EXPECT_TRUE(Visible(QStringLiteral("compressSettings")));
    ClickShown(QStringLiteral("addStepButton"));
    ASSERT_EQ(Batch().Steps().Count(), 2);
    ClickShown(QStringLiteral("stepUp1"));
    EXPECT_EQ(Text(QStringLiteral("stepTitle0")), QStringLiteral("Compress"));
    EXPECT_EQ(Text(QStringLiteral("stepTitle1")), QStringLiteral("Add a watermark"));
    EXPECT_EQ(Text(QStringLiteral("stepDetail1")), QStringLiteral("DRAFT {n}"));
    EXPECT_FALSE(Visible(QStringLiteral("noStepsNote")));

    // Saved under a name: the saved-workflow row shows it.
    EXPECT_FALSE(Visible(QStringLiteral("savedWorkflowsRow")));
    m_dialogs->PromptAnswers.push_back(QStringLiteral("Stamp drafts"));
    ClickShown(QStringLiteral("saveWorkflowButton"));
    ASSERT_TRUE(RunUntil([&] { return Batch().SelectedWorkflowIndex() == 0; }));
    m_view.Settle();
    EXPECT_TRUE(Visible(QStringLiteral("savedWorkflowsRow")));
    EXPECT_EQ(m_view.Read(QStringLiteral("workflowBox"), "displayText").toString(), QStringLiteral("Stamp drafts"));
    const QString store = QDir(m_app->Context->Paths().Data()).filePath(QStringLiteral("pdf"));
    EXPECT_EQ(lumivelle::batch::WorkflowStore(store, nullptr).LoadWorkflows().front().Steps.size(), 2u);
    Reveal(QStringLiteral("stepList"));
    const QImage shot(Shots(QStringLiteral("batch-page-workflow")));
    EXPECT_EQ(shot.width(), qRound(m_view.Window()->width() * m_view.Window()->effectiveDevicePixelRatio()));

    // Started: one job for the four files, named after the workflow.
    ClickShown(QStringLiteral("startButton"));
    ASSERT_TRUE(RunUntil([&] { return !m_app->Context->Jobs()->Snapshot().empty(); }));
    EXPECT_EQ(m_app->Context->Jobs()->Snapshot().front().Definition.DisplayName,
        QStringLiteral("Stamp drafts: files: 4"));

    // Deleted: the row goes, the steps stay.
    ClickShown(QStringLiteral("deleteWorkflowButton"));
    ASSERT_TRUE(RunUntil([&] { return !Batch().HasWorkflows(); }));
    m_view.Settle();
    EXPECT_FALSE(Visible(QStringLiteral("savedWorkflowsRow")));
    EXPECT_TRUE(Visible(QStringLiteral("stepList")));

    // A watched folder typed in: watching disables the folder box and shows the status and each file.
    const QString inbox = m_app->Root.filePath(QStringLiteral("inbox"));
    QDir().mkpath(inbox);
    TypeInto(QStringLiteral("watchFolderBox"), inbox);
    ClickShown(QStringLiteral("startWatchingButton"));
    ASSERT_TRUE(RunUntil([&] { return Batch().IsWatching(); }));
    m_view.Settle();
    EXPECT_TRUE(Visible(QStringLiteral("watchStatus")));
    EXPECT_FALSE(Enabled(QStringLiteral("watchFolderBox")));
    EXPECT_FALSE(Enabled(QStringLiteral("intervalBox")));
    EXPECT_FALSE(Visible(QStringLiteral("startWatchingButton")));
    QFile::copy(m_app->Pdf(QStringLiteral("z.pdf")), QDir(inbox).filePath(QStringLiteral("Letter.pdf")));
    ASSERT_TRUE(RunUntil([&] { return !Batch().WatchLog().isEmpty(); }));
    m_view.Settle();
    Reveal(QStringLiteral("stopWatchingButton"));
    EXPECT_TRUE(Text(QStringLiteral("watchStatusText")).startsWith(QStringLiteral("Watching ")));
    (void)Shots(QStringLiteral("batch-page-watching"));
    Click(QStringLiteral("stopWatchingButton"));
    ASSERT_TRUE(RunUntil([&] { return !Batch().IsWatching(); }));
    m_view.Settle();
    EXPECT_TRUE(Enabled(QStringLiteral("watchFolderBox")));
    EXPECT_TRUE(Visible(QStringLiteral("startWatchingButton")));
}

// The two permissions-password boxes edit one value; typed passwords are masked.
TEST_F(BatchPageViewTest, ScreenshotsOfTheProtectSettingsTypedWithTheKeys)
{
    Choose(QStringLiteral("actionBox"), 1);
    EXPECT_TRUE(Visible(QStringLiteral("protectSettings")));
    EXPECT_FALSE(Visible(QStringLiteral("removePasswordBox")));
    TypeInto(QStringLiteral("openPasswordBox"), QStringLiteral("open-me"));
    EXPECT_EQ(Batch().OpenPassword(), QStringLiteral("open-me"));
    EXPECT_EQ(m_view.Read(QStringLiteral("openPasswordBox"), "echoMode").toInt(), 2); // TextInput.Password
    ClickShown(QStringLiteral("allowCopyBox"));
    EXPECT_FALSE(Batch().AllowCopy());
    EXPECT_EQ(Text(QStringLiteral("problemText")), QStringLiteral("Choose an output folder."));
    TypeInto(QStringLiteral("outputFolderBox"), m_app->Root.filePath(QStringLiteral("out")));
    EXPECT_TRUE(Text(QStringLiteral("problemText")).startsWith(QStringLiteral("Limiting what others may do")));
    TypeInto(QStringLiteral("permissionsPasswordBox"), QStringLiteral("owner"));
    EXPECT_FALSE(Visible(QStringLiteral("problemNotice")));
    (void)Shots(QStringLiteral("batch-page-protect"));

    Choose(QStringLiteral("actionBox"), 1); // remove password: the same permissions password shows
    EXPECT_TRUE(Visible(QStringLiteral("removePasswordBox")));
    EXPECT_EQ(Text(QStringLiteral("removePasswordBox")), QStringLiteral("owner"));
    for (const int action : {6, 7, 8}) {
        Choose(QStringLiteral("actionBox"), action - Batch().ActionIndex());
        SCOPED_TRACE(action);
        for (const char *panel : {"compressSettings", "protectSettings", "removePasswordBox", "imageSettings",
                 "stampSettings", "ocrSettings"}) {
            EXPECT_FALSE(Visible(QString::fromLatin1(panel))) << panel;
        }
        EXPECT_TRUE(Visible(QStringLiteral("inputPasswordBox")));
    }
}

// A new language reaches every text in place: combo-box entries, placeholders, names and notes.
TEST_F(BatchPageViewTest, ANewLanguageRetranslatesTheChoicesPlaceholdersAndNotes)
{
    auto &localizer = quorin::localization::Localizer::Current();
    const QString action = m_view.Read(QStringLiteral("actionBox"), "displayText").toString();
    const QString placeholder = m_view.Read(QStringLiteral("inputPasswordBox"), "placeholderText").toString();
    const QString problem = Text(QStringLiteral("problemText"));
    localizer.SetCulture(QStringLiteral("qps-ploc"));
    m_view.Settle();
    const QString pseudoAction = m_view.Read(QStringLiteral("actionBox"), "displayText").toString();
    const QString pseudoPlaceholder = m_view.Read(QStringLiteral("inputPasswordBox"), "placeholderText").toString();
    const QString pseudoProblem = Text(QStringLiteral("problemText"));
    localizer.SetCulture(QStringLiteral("en"));
    m_view.Settle();
    EXPECT_EQ(action, QStringLiteral("Compress"));
    EXPECT_NE(pseudoAction, action);
    EXPECT_NE(pseudoPlaceholder, placeholder);
    EXPECT_NE(pseudoProblem, problem);
    EXPECT_EQ(m_view.Read(QStringLiteral("actionBox"), "displayText").toString(), action);
}

} // namespace
