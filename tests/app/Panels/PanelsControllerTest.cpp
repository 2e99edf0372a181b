/*
 * Drives the reader's panel state through commands and setters, covering the ribbon, the side
 * panel with its thumbnails and bookmarks views, the properties panel and the request to present.
 * The tests start from the fixture's open document and read results back from the controller, the
 * tab or the state store. Ribbon state passes through the store as JSON under "pdf.ribbon", so
 * further readers built over the same context show what a new one picks up.
 */
#include "app/Panels/PanelsController.h"

#include "app/Navigation/NavigationController.h"
#include "app/Reader/Outline/OutlineNode.h"
#include "app/Reader/Outline/OutlineTreeModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/PdfOutlineItem.h"
#include "platform/storage/StateStore.h"
#include "tests/app/Reader/FakeReaderFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/RelayCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using lumivelle::ReaderPageViewModel;
using lumivelle::panels::PanelsController;
using lumivelle::reader::OutlineNode;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfOutlineItem;
using namespace vellix::testing;

namespace {

// The reader over the scripted worker with one open 12-page document whose one bookmark leads to page 7.
class PanelsControllerTest : public FakeReaderFixture
{
protected:
    PanelsControllerTest()
    {
        FakeDocument script = FakeDocument::WithPages(12);
        // The item holds a zero-based page index: 6 here is what CurrentPage reports as 7.
        script.Outline = {PdfOutlineItem {QStringLiteral("Chapter"), 6, {}}};
        m_tab = Open(QStringLiteral("doc.pdf"), std::move(script));
        m_tab->SetViewport(800, 600);
    }

    [[nodiscard]] PanelsController &Panels() const { return *m_reader.Panels(); }

    // A command of the panels feature, or of another feature of the reader.
    [[nodiscard]] static quorin::ui::RelayCommand *Command(
        const quorin::ui::commands::FeatureController &feature, const char *name)
    {
        // The cast gives null for a command that is not a RelayCommand, and callers use the result
        // unchecked, so name must belong to one.
        return qobject_cast<quorin::ui::RelayCommand *>(feature.Command(name));
    }
    [[nodiscard]] quorin::ui::RelayCommand *Command(const char *name) const { return Command(Panels(), name); }

    PdfTabViewModel *m_tab = nullptr;
};

TEST_F(PanelsControllerTest, ChoosingARibbonTabExpandsTheRibbonAndBothAreStored)
{
    // The ribbon starts expanded, so one toggle collapses it and gives SetRibbonTab something to
    // undo.
    Command("toggleRibbonCommand")->Execute();
    EXPECT_TRUE(Panels().RibbonCollapsed());
    Panels().SetRibbonTab(5);
    EXPECT_FALSE(Panels().RibbonCollapsed());
    EXPECT_EQ(
        m_app.Context->State().GetText(QStringLiteral("pdf.ribbon")), QStringLiteral(R"({"tab":5,"collapsed":false})"));

    // Every reader, a secondary one too, starts with the stored ribbon.
    ReaderPageViewModel secondary(*m_app.Context, m_client, true);
    EXPECT_EQ(secondary.Panels()->RibbonTab(), 5);
}

TEST_F(PanelsControllerTest, TheRibbonTabIsClampedToTheSevenTabs)
{
    // Tabs count from 0 to 6, so a stored 9 becomes 6 and -2 becomes 0, while 6 and 4 stay.
    for (const auto &[stored, expected] : std::vector<std::pair<int, int>> {{6, 6}, {4, 4}, {9, 6}, {-2, 0}}) {
        SCOPED_TRACE(stored);
        // Written straight to the store before the reader exists, because the clamping under test
        // happens when a reader loads its state.
        m_app.Context->State().SetText(
            QStringLiteral("pdf.ribbon"), QStringLiteral(R"({"tab":%1,"collapsed":true})").arg(stored));
        ReaderPageViewModel reader(*m_app.Context, m_client, true);
        EXPECT_EQ(reader.Panels()->RibbonTab(), expected);
        EXPECT_TRUE(reader.Panels()->RibbonCollapsed());
    }
}

TEST_F(PanelsControllerTest, ThePanelsToggle)
{
    EXPECT_TRUE(Panels().ShowThumbnails());
    Command("toggleThumbnailsCommand")->Execute();
    EXPECT_FALSE(Panels().ShowThumbnails());
    Command("togglePropertiesCommand")->Execute();
    EXPECT_TRUE(Panels().ShowProperties());
}

TEST_F(PanelsControllerTest, TheBookmarksPanelShowsTheSidePanelAndLoadsTheOutline)
{
    // ShowThumbnails covers the side panel as a whole, ShowThumbnailsPanel the view inside it.
    // Hiding the panel first makes the command bring it back.
    Panels().SetShowThumbnails(false);
    Command("showBookmarksCommand")->Execute();
    EXPECT_TRUE(Panels().ShowOutlinePanel());
    EXPECT_FALSE(Panels().ShowThumbnailsPanel());
    EXPECT_TRUE(Panels().ShowThumbnails());
    // Stops the test here without an outline, since front() below needs at least one root.
    ASSERT_TRUE(m_tab->HasOutline());

    quorin::ui::RelayCommand *openBookmark = Command(*m_reader.Navigation(), "openBookmarkCommand");
    openBookmark->Execute(QVariant::fromValue(m_tab->Outline()->Roots().front()));
    EXPECT_EQ(m_tab->CurrentPage(), 7);
    // Neither a node made from a default item nor an empty argument may move the page.
    openBookmark->Execute(QVariant::fromValue(OutlineNode(PdfOutlineItem {})));
    openBookmark->Execute(QVariant());
    EXPECT_EQ(m_tab->CurrentPage(), 7);

    // A newly selected tab loads its own.
    FakeDocument withOutline = FakeDocument::WithPages(3);
    withOutline.Outline = {PdfOutlineItem {QStringLiteral("Only"), 0, {}}};
    PdfTabViewModel *second = Open(QStringLiteral("second.pdf"), std::move(withOutline));
    EXPECT_TRUE(second->HasOutline());

    Panels().SetShowThumbnailsPanel(true);
    EXPECT_FALSE(Panels().ShowOutlinePanel());
    EXPECT_TRUE(Panels().ShowThumbnailsPanel());
}

TEST_F(PanelsControllerTest, PresentAsksTheViewForTheSelectedTab)
{
    QSignalSpy requests(&Panels(), &PanelsController::presentationRequested);
    Command("presentCommand")->Execute();
    // The signal's argument is read next, so the test must stop if none was recorded.
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<PdfTabViewModel *>(), m_tab);
}

} // namespace
