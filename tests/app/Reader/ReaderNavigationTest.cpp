#include "app/Reader/ReaderPageViewModel.h"

#include "app/Navigation/NavigationController.h"
#include "app/Reader/Outline/OutlineNode.h"
#include "app/Reader/Outline/OutlineTreeModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Search/TabSearch.h"
#include "app/Reader/Search/TextSelection.h"
#include "engine/PdfOutlineItem.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::FitMode;
using lumivelle::reader::OutlineNode;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfOutlineItem;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::PdfSearchHit;
using quorin::pdfengine::PdfSearchResult;
using namespace vellix::testing;

namespace {

// The reader over the scripted worker with one open 12-page document: "word" is found on pages 2, 5 and 9
// (1-based); page 1 holds the characters of "Hello\nworld".
class ReaderNavigationTest : public ::testing::Test
{
protected:
    ReaderNavigationTest()
    {
        m_app.Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents(); // the readers finish their start
        m_tab = Open(QStringLiteral("doc.pdf"), Script());
        m_tab->SetViewport(800, 600);
    }

    static FakeDocument Script()
    {
        FakeDocument script = FakeDocument::WithPages(12);
        PdfSearchResult word;
        for (const int page : {1, 4, 8}) {
            word.Hits.push_back(PdfSearchHit {page, {PdfRect {72, 700, 144, 712}}});
        }
        script.SearchHits[QStringLiteral("word")] = word;
        script.Pages[0].Characters = {QStringLiteral("Hello\nworld"), {}};
        for (int i = 0; i < 11; ++i) {
            script.Pages[0].Characters.Boxes.push_back(i == 5
                    ? PdfRect {}
                    : PdfRect {100.0 + 10 * (i % 6), 700.0 - 20 * (i / 6), 110.0 + 10 * (i % 6), 712.0 - 20 * (i / 6)});
        }
        script.Outline = {PdfOutlineItem {QStringLiteral("Chapter"), 6, {}}};
        script.Info.CanCopy = true;
        return script;
    }

    PdfTabViewModel *Open(const QString &name, FakeDocument script)
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, std::move(script));
        return AwaitInTest(m_reader.OpenPathAsync(path, std::nullopt, true));
    }

    [[nodiscard]] int HitPage() const
    {
        return m_tab->Search().SearchHits().at(static_cast<std::size_t>(m_tab->CurrentHit())).Page + 1;
    }

    [[nodiscard]] std::vector<const quorin::ui::shell::NotificationItem *> Warnings() const
    {
        std::vector<const quorin::ui::shell::NotificationItem *> warnings;
        for (const auto *item : m_app.Shell->Notifications()->Items()) {
            if (item->IsWarning()) {
                warnings.push_back(item);
            }
        }
        return warnings;
    }

    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    std::shared_ptr<ScriptedDialogService> m_dialogs = std::make_shared<ScriptedDialogService>();
    // A command of the reader's navigation feature.
    [[nodiscard]] quorin::ui::RelayCommand *Navigation(const char *name) const
    {
        return qobject_cast<quorin::ui::RelayCommand *>(m_reader.Navigation()->Command(name));
    }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *NavigationAsync(const char *name) const
    {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(m_reader.Navigation()->Command(name));
    }

    ReaderPageViewModel m_reader {*m_app.Context, m_client, true};
    PdfTabViewModel *m_tab = nullptr;
};

TEST_F(ReaderNavigationTest, PageCommandsStayInsideTheDocument)
{
    Navigation("previousPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 1);
    Navigation("lastPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 12);
    Navigation("nextPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 12);
    Navigation("firstPageCommand")->Execute();
    Navigation("nextPageCommand")->Execute();
    EXPECT_EQ(m_tab->CurrentPage(), 2);
    m_reader.Navigation()->goToPageText(QStringLiteral(" 7 "));
    EXPECT_EQ(m_tab->CurrentPage(), 7);
    m_reader.Navigation()->goToPageText(QStringLiteral("seven"));
    EXPECT_EQ(m_tab->CurrentPage(), 7);
}

TEST_F(ReaderNavigationTest, GoToPageAsksAndClampsTheAnswer)
{
    struct Case {
        const char *Name;
        std::optional<QString> Answer;
        int Page;
    };
    const std::vector<Case> cases {{"Zero", QStringLiteral("0"), 1}, {"AboveTheCount", QStringLiteral("99"), 12},
        {"WithBlanks", QStringLiteral(" 5 "), 5}, {"Letters", QStringLiteral("five"), 5},
        {"Cancelled", std::nullopt, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        m_dialogs->PromptAnswers.push_back(c.Answer);
        AwaitInTest(NavigationAsync("goToPageCommand")->ExecuteAsync());
        EXPECT_EQ(m_tab->CurrentPage(), c.Page);
    }
    EXPECT_EQ(m_dialogs->Asked.front().Title, QStringLiteral("Go to page\u2026"));
    EXPECT_EQ(m_dialogs->Asked.front().Message, QStringLiteral("Page number (1\u201312):"));
    EXPECT_EQ(m_dialogs->Asked.front().Texts, QStringList {QStringLiteral("1")});
}

TEST_F(ReaderNavigationTest, ZoomFitAndRotateActOnTheSelectedTab)
{
    Navigation("actualSizeCommand")->Execute();
    EXPECT_EQ(m_tab->Zoom(), 1.0);
    EXPECT_EQ(m_tab->FitMode(), FitMode::None);
    Navigation("zoomInCommand")->Execute();
    EXPECT_GT(m_tab->Zoom(), 1.0);
    Navigation("fitPageCommand")->Execute();
    EXPECT_EQ(m_tab->FitMode(), FitMode::Page);
    Navigation("fitWidthCommand")->Execute();
    EXPECT_EQ(m_tab->FitMode(), FitMode::Width);
    Navigation("rotateCounterclockwiseCommand")->Execute();
    EXPECT_EQ(m_tab->Rotation(), 3);
    Navigation("rotateClockwiseCommand")->Execute();
    EXPECT_EQ(m_tab->Rotation(), 0);
    Navigation("toggleSinglePageCommand")->Execute();
    EXPECT_TRUE(m_tab->IsSinglePage());
}

TEST_F(ReaderNavigationTest, EnterMovesOnOnlyForAnUnchangedQueryThatFoundSomething)
{
    m_reader.SetSearchText(QStringLiteral("word"));
    AwaitInTest(m_reader.SearchCommand()->ExecuteAsync());
    EXPECT_EQ(HitPage(), 2);
    AwaitInTest(m_reader.SearchCommand()->ExecuteAsync());
    EXPECT_EQ(HitPage(), 5);

    // Blanks around the text search the trimmed text; Enter again searches again instead of moving on.
    m_reader.SetSearchText(QStringLiteral(" word "));
    AwaitInTest(m_reader.SearchCommand()->ExecuteAsync());
    EXPECT_EQ(m_tab->LastQuery(), QStringLiteral("word"));
    EXPECT_EQ(HitPage(), 5); // the search starts from the current page
    AwaitInTest(m_reader.SearchCommand()->ExecuteAsync());
    EXPECT_EQ(HitPage(), 5);

    m_reader.FindPreviousCommand()->Execute();
    EXPECT_EQ(HitPage(), 2);
}

TEST_F(ReaderNavigationTest, FindNextSearchesOnlyForANewQuery)
{
    m_reader.SetSearchText(QStringLiteral("absent"));
    AwaitInTest(m_reader.FindNextCommand()->ExecuteAsync());
    EXPECT_EQ(m_tab->SearchSummary(), QStringLiteral("No matches"));
    m_client->Document(m_tab->Path()).SearchHits[QStringLiteral("absent")]
        = m_client->Document(m_tab->Path()).SearchHits[QStringLiteral("word")];
    AwaitInTest(m_reader.FindNextCommand()->ExecuteAsync()); // the same query: no new search
    EXPECT_FALSE(m_tab->HasSearchResults());

    m_reader.SetSearchText(QStringLiteral("word"));
    AwaitInTest(m_reader.FindNextCommand()->ExecuteAsync());
    EXPECT_EQ(HitPage(), 2);
    AwaitInTest(m_reader.FindNextCommand()->ExecuteAsync());
    EXPECT_EQ(HitPage(), 5);
}

TEST_F(ReaderNavigationTest, MatchCaseRepeatsAnEarlierSearchOnly)
{
    m_reader.SetMatchCase(true); // nothing searched yet
    EXPECT_EQ(m_tab->LastQuery(), QString());

    m_reader.SetSearchText(QStringLiteral("word"));
    AwaitInTest(m_reader.SearchCommand()->ExecuteAsync());
    m_client->Document(m_tab->Path()).SearchHits.clear();
    m_reader.SetMatchCase(false);
    EXPECT_FALSE(m_tab->HasSearchResults());
}

TEST_F(ReaderNavigationTest, ClearingEmptiesTheBoxAndTheTabsSearch)
{
    m_reader.SetSearchText(QStringLiteral("word"));
    AwaitInTest(m_reader.SearchCommand()->ExecuteAsync());
    m_reader.ClearSearchCommand()->Execute();
    EXPECT_EQ(m_reader.SearchText(), QString());
    EXPECT_EQ(m_tab->LastQuery(), QString());
    EXPECT_FALSE(m_tab->HasSearchResults());
}

TEST_F(ReaderNavigationTest, EachTabKeepsItsQueryAndTheBoxFollowsTheSelectedTab)
{
    m_reader.SetSearchText(QStringLiteral("word"));
    AwaitInTest(m_reader.SearchCommand()->ExecuteAsync());
    PdfTabViewModel *other = Open(QStringLiteral("other.pdf"), FakeDocument::WithPages(2));
    EXPECT_EQ(m_reader.SearchText(), QString());
    m_reader.SetSelectedDocument(m_tab);
    EXPECT_EQ(m_reader.SearchText(), QStringLiteral("word"));
    EXPECT_EQ(other->LastQuery(), QString());
}

TEST_F(ReaderNavigationTest, TheBookmarksPanelShowsTheSidePanelAndLoadsTheOutline)
{
    m_reader.SetShowThumbnails(false);
    QSignalSpy focus(&m_reader, &ReaderPageViewModel::searchFocusRequested);
    m_reader.FocusSearch();
    EXPECT_EQ(focus.count(), 1);

    m_reader.ShowBookmarksCommand()->Execute();
    EXPECT_TRUE(m_reader.ShowOutlinePanel());
    EXPECT_FALSE(m_reader.ShowThumbnailsPanel());
    EXPECT_TRUE(m_reader.ShowThumbnails());
    ASSERT_TRUE(m_tab->HasOutline());

    Navigation("openBookmarkCommand")->Execute(QVariant::fromValue(m_tab->Outline()->Roots().front()));
    EXPECT_EQ(m_tab->CurrentPage(), 7);
    Navigation("openBookmarkCommand")->Execute(QVariant::fromValue(OutlineNode(PdfOutlineItem {})));
    Navigation("openBookmarkCommand")->Execute(QVariant());
    EXPECT_EQ(m_tab->CurrentPage(), 7);

    // A newly selected tab loads its own.
    FakeDocument withOutline = FakeDocument::WithPages(3);
    withOutline.Outline = {PdfOutlineItem {QStringLiteral("Only"), 0, {}}};
    PdfTabViewModel *second = Open(QStringLiteral("second.pdf"), std::move(withOutline));
    EXPECT_TRUE(second->HasOutline());

    m_reader.SetShowThumbnailsPanel(true);
    EXPECT_FALSE(m_reader.ShowOutlinePanel());
    EXPECT_TRUE(m_reader.ShowThumbnailsPanel());
}

TEST_F(ReaderNavigationTest, CopyRespectsTheDocumentsPermission)
{
    AwaitInTest(m_reader.SelectPageCommand()->ExecuteAsync());
    EXPECT_EQ(m_tab->SelectedText(), QStringLiteral("Hello\nworld"));
    AwaitInTest(m_reader.CopyCommand()->ExecuteAsync());
    EXPECT_EQ(m_dialogs->Clipboard, QStringLiteral("Hello\nworld"));

    FakeDocument locked = Script();
    locked.Info.CanCopy = false;
    m_dialogs->Clipboard.reset();
    PdfTabViewModel *tab = Open(QStringLiteral("locked.pdf"), std::move(locked));
    AwaitInTest(tab->Selection().SelectPageAsync());
    AwaitInTest(m_reader.CopyCommand()->ExecuteAsync());
    EXPECT_FALSE(m_dialogs->Clipboard.has_value());
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0]->Title(), QStringLiteral("Copying is not allowed"));
}

TEST_F(ReaderNavigationTest, PresentAsksTheViewForTheSelectedTab)
{
    QSignalSpy requests(&m_reader, &ReaderPageViewModel::presentationRequested);
    m_reader.PresentCommand()->Execute();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<PdfTabViewModel *>(), m_tab);
}

} // namespace
