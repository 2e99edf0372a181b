/*
 * Takes a reader session through a round trip: stored tabs are restored through an opener
 * callback, and the open tabs are then captured back into a Session to compare. The fixture's
 * opener logs each request, refuses the paths it is told to, and otherwise opens a fake document
 * whose tab the fixture keeps. The restore gets only raw pointers, so the tabs in m_tabs must
 * outlive the captures and comparisons.
 */
#include "app/Tabs/WorkspaceSession.h"

#include "app/Reader/PdfTabViewModel.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using lumivelle::reader::FitMode;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::reader::Session;
using lumivelle::reader::SessionTab;
namespace WorkspaceSession = lumivelle::reader::WorkspaceSession;
using namespace vellix::testing;

namespace {

// The reader's part in a restore: files open through the scripted worker as five-page documents in a
// window of 800 x 600 DIP, and the tabs stay here.
class WorkspaceSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadApplicationStrings();
        ASSERT_TRUE(m_folder.isValid());
    }

    // Creates an empty file, since a path absent from the disk is skipped before the opener is
    // asked. The content doesn't matter: the scripted worker supplies the pages.
    [[nodiscard]] QString File(const QString &name) const
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    [[nodiscard]] WorkspaceSession::TabOpener Opener()
    {
        // Parameters are taken by value so that the coroutine frame owns them. The captured this
        // lives in the closure instead, so a co_await added here would need the closure to outlive
        // the suspension.
        return [this](QString path, int page) -> QCoro::Task<PdfTabViewModel *> {
            m_asked.append(QStringLiteral("%1@%2").arg(QFileInfo(path).fileName()).arg(page));
            if (m_refused.contains(path)) {
                co_return nullptr;
            }
            auto tab = OpenFakeTab(*m_client, path, FakeDocument::WithPages(5));
            tab->SetViewport(800, 600);
            // Moving the unique_ptr leaves the tab at its address, so pointers handed out earlier
            // survive growth of the vector.
            m_tabs.push_back(std::move(tab));
            co_return m_tabs.back().get();
        };
    }

    QTemporaryDir m_folder;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::vector<std::unique_ptr<PdfTabViewModel>> m_tabs;
    QStringList m_refused;
    QStringList m_asked;
};

TEST_F(WorkspaceSessionTest, RestoredTabsTakeTheirStoredViewAndCaptureBackTheSame)
{
    // The second tab needs correcting: page 9 of 5, and a rotation of 6 that comes back as 6
    // modulo 4 = 2. The final 1 is the selected index, b.pdf.
    const Session stored {{SessionTab {File(QStringLiteral("a.pdf")), 3, 1.5, FitMode::None, 1, true},
                              SessionTab {File(QStringLiteral("b.pdf")), 9, 0.5, FitMode::None, 6, false}},
        1};

    const QPointer<PdfTabViewModel> selected = AwaitInTest(WorkspaceSession::RestoreTabsAsync(stored, Opener()));

    ASSERT_EQ(m_tabs.size(), 2u);
    EXPECT_EQ(selected.data(), m_tabs[1].get());
    // The opener gets the stored page as it is, 9 here; the clamp shows up only in the capture.
    EXPECT_EQ(m_asked, (QStringList {QStringLiteral("a.pdf@3"), QStringLiteral("b.pdf@9")}));
    std::vector<PdfTabViewModel *> tabs {m_tabs[0].get(), m_tabs[1].get()};
    Session expected = stored;
    expected.Tabs[1].Page = 5; // clamped to the document
    expected.Tabs[1].Rotation = 2; // six quarter turns
    EXPECT_EQ(WorkspaceSession::Capture(tabs, selected.data()), expected);
}

TEST_F(WorkspaceSessionTest, MissingAndFailingFilesAreSkippedAndTheStoredSelectionOnlyWhenItOpened)
{
    const QString a = File(QStringLiteral("a.pdf"));
    const QString gone = m_folder.filePath(QStringLiteral("gone.pdf"));
    const QString c = File(QStringLiteral("c.pdf"));
    const QString refused = File(QStringLiteral("locked.pdf"));
    m_refused.append(refused);

    // The index counts stored entries, not opened tabs: entry 2 is c.pdf, which becomes m_tabs[1]
    // because gone.pdf never opens. Clearing the tabs and the log makes each run stand alone.
    const auto selectedOf = [&](int index) {
        m_tabs.clear();
        m_asked.clear();
        const Session stored {{SessionTab {a}, SessionTab {gone}, SessionTab {c}, SessionTab {refused}}, index};
        return AwaitInTest(WorkspaceSession::RestoreTabsAsync(stored, Opener()));
    };

    EXPECT_EQ(selectedOf(2).data(), m_tabs.at(1).get());
    // gone.pdf is not in the log, so the file check comes before the opener; locked.pdf was asked
    // for and yielded null. An entry with only a path asks for page 1.
    EXPECT_EQ(
        m_asked, (QStringList {QStringLiteral("a.pdf@1"), QStringLiteral("c.pdf@1"), QStringLiteral("locked.pdf@1")}));
    EXPECT_EQ(m_tabs.size(), 2u);
    // A selected entry that did not open gives null; no neighbouring tab takes its place.
    EXPECT_TRUE(selectedOf(1).isNull());
    EXPECT_TRUE(selectedOf(3).isNull());
}

TEST_F(WorkspaceSessionTest, StoredFitModeWinsOverTheStoredZoom)
{
    const Session stored {{SessionTab {File(QStringLiteral("a.pdf")), 1, 3.0, FitMode::Width},
        SessionTab {File(QStringLiteral("b.pdf")), 1, 3.0, FitMode::Page}, SessionTab {File(QStringLiteral("c.pdf"))}}};

    (void)AwaitInTest(WorkspaceSession::RestoreTabsAsync(stored, Opener()));

    ASSERT_EQ(m_tabs.size(), 3u);
    EXPECT_EQ(m_tabs[0]->FitMode(), FitMode::Width);
    EXPECT_DOUBLE_EQ(m_tabs[0]->Zoom(), m_tabs[0]->FitZoom(FitMode::Width));
    // Rules out a fit zoom that happens to equal the stored 3.0, which would make the check above
    // meaningless.
    EXPECT_NE(m_tabs[0]->Zoom(), 3.0);
    EXPECT_EQ(m_tabs[1]->FitMode(), FitMode::Page);
    EXPECT_DOUBLE_EQ(m_tabs[1]->Zoom(), m_tabs[1]->FitZoom(FitMode::Page));
    // A tab stored with nothing but its path opens on page 1, fitted to the width, not pinned.
    EXPECT_EQ(WorkspaceSession::Capture(*m_tabs[2]),
        (SessionTab {m_tabs[2]->Path(), 1, m_tabs[2]->FitZoom(FitMode::Width), FitMode::Width, 0, false}));
}

TEST_F(WorkspaceSessionTest, SelectionOutsideTheTabsIsStoredAsTheFirst)
{
    (void)AwaitInTest(WorkspaceSession::RestoreTabsAsync(
        Session {{SessionTab {File(QStringLiteral("a.pdf"))}, SessionTab {File(QStringLiteral("b.pdf"))}}}, Opener()));
    const std::vector<PdfTabViewModel *> tabs {m_tabs[0].get(), m_tabs[1].get()};
    // Open on the same client but absent from the captured list, so it has no index to store and
    // Capture falls back to 0, as it does for null.
    const auto other = OpenFakeTab(*m_client, QStringLiteral("/elsewhere.pdf"), FakeDocument::WithPages(1));

    EXPECT_EQ(WorkspaceSession::Capture(tabs, nullptr).Selected, 0);
    EXPECT_EQ(WorkspaceSession::Capture(tabs, other.get()).Selected, 0);
    EXPECT_EQ(WorkspaceSession::Capture(tabs, tabs[1]).Selected, 1);
    EXPECT_TRUE(WorkspaceSession::Capture({}, nullptr).Tabs.empty());
}

} // namespace
