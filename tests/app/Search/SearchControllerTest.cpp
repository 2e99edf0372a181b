#include "app/Search/SearchController.h"

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "app/Reader/Text/TextSelection.h"
#include "tests/app/Reader/FakeReaderFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/shell/NotificationItem.h"
#include "ui/shell/ShellViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using lumivelle::search::SearchController;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::PdfSearchHit;
using quorin::pdfengine::PdfSearchResult;
using namespace vellix::testing;

namespace {

// The reader's search over the scripted worker with one open 12-page document: "word" is found on pages 2,
// 5 and 9 (1-based); page 1 holds the characters of "Hello\nworld".
class SearchControllerTest : public FakeReaderFixture
{
protected:
    SearchControllerTest()
    {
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
        script.Info.CanCopy = true;
        return script;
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

    // A command of the reader's search feature.
    [[nodiscard]] quorin::ui::RelayCommand *Command(const char *name) const
    {
        return qobject_cast<quorin::ui::RelayCommand *>(Search().Command(name));
    }
    [[nodiscard]] quorin::ui::AsyncRelayCommand *AsyncCommand(const char *name) const
    {
        return qobject_cast<quorin::ui::AsyncRelayCommand *>(Search().Command(name));
    }
    [[nodiscard]] SearchController &Search() const { return *m_reader.Search(); }

    PdfTabViewModel *m_tab = nullptr;
};

TEST_F(SearchControllerTest, EnterMovesOnOnlyForAnUnchangedQueryThatFoundSomething)
{
    Search().SetSearchText(QStringLiteral("word"));
    AwaitInTest(AsyncCommand("searchCommand")->ExecuteAsync());
    EXPECT_EQ(HitPage(), 2);
    AwaitInTest(AsyncCommand("searchCommand")->ExecuteAsync());
    EXPECT_EQ(HitPage(), 5);

    // Blanks around the text search the trimmed text; Enter again searches again instead of moving on.
    Search().SetSearchText(QStringLiteral(" word "));
    AwaitInTest(AsyncCommand("searchCommand")->ExecuteAsync());
    EXPECT_EQ(m_tab->LastQuery(), QStringLiteral("word"));
    EXPECT_EQ(HitPage(), 5); // the search starts from the current page
    AwaitInTest(AsyncCommand("searchCommand")->ExecuteAsync());
    EXPECT_EQ(HitPage(), 5);

    Command("findPreviousCommand")->Execute();
    EXPECT_EQ(HitPage(), 2);
}

TEST_F(SearchControllerTest, FindNextSearchesOnlyForANewQuery)
{
    Search().SetSearchText(QStringLiteral("absent"));
    AwaitInTest(AsyncCommand("findNextCommand")->ExecuteAsync());
    EXPECT_EQ(m_tab->SearchSummary(), QStringLiteral("No matches"));
    m_client->Document(m_tab->Path()).SearchHits[QStringLiteral("absent")]
        = m_client->Document(m_tab->Path()).SearchHits[QStringLiteral("word")];
    AwaitInTest(AsyncCommand("findNextCommand")->ExecuteAsync()); // the same query: no new search
    EXPECT_FALSE(m_tab->HasSearchResults());

    Search().SetSearchText(QStringLiteral("word"));
    AwaitInTest(AsyncCommand("findNextCommand")->ExecuteAsync());
    EXPECT_EQ(HitPage(), 2);
    AwaitInTest(AsyncCommand("findNextCommand")->ExecuteAsync());
    EXPECT_EQ(HitPage(), 5);
}

TEST_F(SearchControllerTest, MatchCaseRepeatsAnEarlierSearchOnly)
{
    Search().SetMatchCase(true); // nothing searched yet
    EXPECT_EQ(m_tab->LastQuery(), QString());

    Search().SetSearchText(QStringLiteral("word"));
    AwaitInTest(AsyncCommand("searchCommand")->ExecuteAsync());
    m_client->Document(m_tab->Path()).SearchHits.clear();
    Search().SetMatchCase(false);
    EXPECT_FALSE(m_tab->HasSearchResults());
}

TEST_F(SearchControllerTest, ClearingEmptiesTheBoxAndTheTabsSearch)
{
    Search().SetSearchText(QStringLiteral("word"));
    AwaitInTest(AsyncCommand("searchCommand")->ExecuteAsync());
    Command("clearSearchCommand")->Execute();
    EXPECT_EQ(Search().SearchText(), QString());
    EXPECT_EQ(m_tab->LastQuery(), QString());
    EXPECT_FALSE(m_tab->HasSearchResults());
}

TEST_F(SearchControllerTest, EachTabKeepsItsQueryAndTheBoxFollowsTheSelectedTab)
{
    Search().SetSearchText(QStringLiteral("word"));
    AwaitInTest(AsyncCommand("searchCommand")->ExecuteAsync());
    PdfTabViewModel *other = Open(QStringLiteral("other.pdf"), FakeDocument::WithPages(2));
    EXPECT_EQ(Search().SearchText(), QString());
    m_reader.SetSelectedDocument(m_tab);
    EXPECT_EQ(Search().SearchText(), QStringLiteral("word"));
    EXPECT_EQ(other->LastQuery(), QString());
}

TEST_F(SearchControllerTest, FocusingAsksTheViewForTheSearchBox)
{
    QSignalSpy focus(&Search(), &SearchController::searchFocusRequested);
    Search().FocusSearch();
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(SearchControllerTest, CopyRespectsTheDocumentsPermission)
{
    AwaitInTest(AsyncCommand("selectPageCommand")->ExecuteAsync());
    EXPECT_EQ(m_tab->SelectedText(), QStringLiteral("Hello\nworld"));
    AwaitInTest(AsyncCommand("copyCommand")->ExecuteAsync());
    EXPECT_EQ(m_dialogs->Clipboard, QStringLiteral("Hello\nworld"));

    FakeDocument locked = Script();
    locked.Info.CanCopy = false;
    m_dialogs->Clipboard.reset();
    PdfTabViewModel *tab = Open(QStringLiteral("locked.pdf"), std::move(locked));
    AwaitInTest(tab->Selection().SelectPageAsync());
    AwaitInTest(AsyncCommand("copyCommand")->ExecuteAsync());
    EXPECT_FALSE(m_dialogs->Clipboard.has_value());
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(warnings[0]->Title(), QStringLiteral("Copying is not allowed"));
}

} // namespace
