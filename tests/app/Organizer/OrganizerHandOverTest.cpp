/*
 * Checks the way of a document from the reader to the organizer inside a complete application. The
 * reader opens a file in a tab, its organize command or signal hands over a path and a display
 * name, and the organizer adds the pages. On success the shell switches to the organizer; on
 * failure it shows a notification and stays on the reader. The hand-over runs asynchronously, so
 * the tests turn the event loop until its outcome shows. TearDown empties the organizer and closes
 * the tabs before the application goes.
 */
#include "app/Organizer/OrganizerPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/app/kit/StringTables.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TestSupport.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QFile>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::organizer::OrganizerPageViewModel;
using lumivelle::reader::PdfTabViewModel;

namespace vellix::testing {

namespace {

// The application's own reader and organizer, as the PDF module wires them.
class OrganizerHandOverTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { AddStringTables(); }

    void SetUp() override
    {
        m_app->Context->SetDialogs(m_dialogs);
        m_reader = m_app->PageOf<ReaderPageViewModel>();
        m_organizer = m_app->PageOf<OrganizerPageViewModel>();
        ASSERT_NE(m_reader, nullptr);
        ASSERT_NE(m_organizer, nullptr);
        // Starts each test on the reader, so that a later change of page can only come from the
        // hand-over.
        m_app->Shell->Navigate(QString::fromLatin1(ReaderPageViewModel::PageId));
    }

    void TearDown() override
    {
        AwaitInTest(m_organizer->ClearAsync());
        // No thumbnail render may still be on its way from the worker when the application goes.
        EXPECT_TRUE(RunUntil([this] { return !m_organizer->IsRenderingThumbnails(); }));
        // The tabs hold open documents of their own, which clearing the organizer does not close.
        for (PdfTabViewModel *tab : m_reader->Tabs()) {
            AwaitInTest(tab->DisposeAsync());
        }
    }

    [[nodiscard]] QString ShownPage() const
    {
        return m_app->Shell->SelectedPage() ? m_app->Shell->SelectedPage()->Id() : QString();
    }

    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    std::unique_ptr<AppTestContext> m_app = std::make_unique<AppTestContext>();
    ReaderPageViewModel *m_reader = nullptr;
    OrganizerPageViewModel *m_organizer = nullptr;
};

TEST_F(OrganizerHandOverTest, TheReadersDocumentArrivesUnderItsOwnNameAndTheOrganizerShows)
{
    EXPECT_FALSE(m_reader->CommandAs<quorin::ui::RelayCommand>("tabs.organizeCurrentCommand") == nullptr);
    m_reader->CommandAs<quorin::ui::RelayCommand>("tabs.organizeCurrentCommand")
        ->Execute(); // no document: nothing happens
    const QString path = m_app->PagesPdf(QStringLiteral("report.pdf"), 3);
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    // Returns before the pages have arrived, hence the wait for all three cards below.
    m_reader->CommandAs<quorin::ui::RelayCommand>("tabs.organizeCurrentCommand")->Execute();
    ASSERT_TRUE(RunUntil([this] { return m_organizer->Pages().Count() == 3; }));
    EXPECT_EQ(m_organizer->Pages().At(0)->Label(), QStringLiteral("Page 1 \u00B7 report.pdf"));
    EXPECT_EQ(m_organizer->Sources().front()->Name, QStringLiteral("report.pdf"));
    EXPECT_EQ(ShownPage(), QString::fromLatin1(OrganizerPageViewModel::PageId));
}

TEST_F(OrganizerHandOverTest, ADocumentThatCannotBeAddedLeavesTheReaderShown)
{
    const QString path = m_app->PagesPdf(QStringLiteral("gone.pdf"), 1);
    PdfTabViewModel *tab = AwaitInTest(m_reader->TabsFeature()->OpenPathAsync(path, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    // The working copy is gone by the time the organizer opens it.
    Q_EMIT m_reader->TabsFeature()->OrganizeRequested(
        m_app->Root.filePath(QStringLiteral("missing.pdf")), QStringLiteral("gone.pdf"));
    // The notification marks the end of the failed hand-over. Checking for zero cards any earlier
    // would prove nothing, as there are none at the start either.
    ASSERT_TRUE(RunUntil([this] { return !m_app->Shell->Notifications()->Items().isEmpty(); }));
    EXPECT_EQ(m_organizer->Pages().Count(), 0);
    EXPECT_EQ(ShownPage(), QString::fromLatin1(ReaderPageViewModel::PageId));
}

} // namespace

} // namespace vellix::testing
