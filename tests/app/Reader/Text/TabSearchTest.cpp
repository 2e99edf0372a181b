/*
 * Checks a tab's text search against a fake worker with scripted hits. A search is awaited, then
 * the tests read the hits, the current hit, the summary and the highlights on the pages. The
 * current hit ties these together: stepping to another one changes the page shown and the
 * highlight marked as current. The fake can also be told to fail its next search, which must reach
 * the error list without harming earlier results.
 */
#include "app/Reader/Text/TabSearch.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/PdfException.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using lumivelle::reader::PageHighlight;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfRect;
using quorin::pdfengine::PdfSearchHit;
using quorin::pdfengine::PdfSearchResult;
using namespace vellix::testing;

namespace {

const QString path = QStringLiteral("/docs/search.pdf");

// Ten pages; "word" is found once on pages 2, 5 and 9 (1-based), "many" 5000 times with the limit hit.
FakeDocument Script()
{
    FakeDocument script = FakeDocument::WithPages(10);
    PdfSearchResult word;
    // Hits count pages from 0, while the tab's current page counts from 1.
    for (const int page : {1, 4, 8}) {
        word.Hits.push_back(PdfSearchHit {page, {PdfRect {72, 700, 144, 712}}});
    }
    script.SearchHits[QStringLiteral("word")] = word;
    PdfSearchResult many;
    many.Hits.assign(5000, PdfSearchHit {0, {PdfRect {10, 10, 20, 20}}});
    // Truncated says that the search stopped at its limit, which the summary shows as a plus sign
    // after the count.
    many.Truncated = true;
    script.SearchHits[QStringLiteral("many")] = many;
    return script;
}

class TabSearchTest : public ::testing::Test
{
protected:
    TabSearchTest() { m_tab->SetViewport(800, 600); }

    [[nodiscard]] int HitPage() const
    {
        // Needs a current hit: with CurrentHit() at -1 the cast would give a huge index past the
        // end of the hits.
        return m_tab->Search().SearchHits()[static_cast<std::size_t>(m_tab->CurrentHit())].Page + 1;
    }

    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    QStringList m_errors;
    // The tab is given the address of m_errors, so the list is declared before it and outlives it.
    std::unique_ptr<PdfTabViewModel> m_tab = OpenFakeTab(*m_client, path, Script(), &m_errors);
};

TEST_F(TabSearchTest, TheFirstHitShownIsTheFirstFromTheCurrentPageOn)
{
    struct Case {
        const char *Name;
        int CurrentPage;
        int ShownPage;
    };
    // With hits on pages 2, 5 and 9, a search from page 6 shows 9, one from page 5 shows 5 itself,
    // and one from page 10 finds nothing further on and starts again at 2.
    for (const Case &c :
        {Case {"AfterTheCurrentPage", 6, 9}, Case {"OnTheCurrentPage", 5, 5}, Case {"WrapsToTheFirst", 10, 2}}) {
        SCOPED_TRACE(c.Name);
        m_tab->GoToPage(c.CurrentPage);
        AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("word"), false));
        EXPECT_EQ(HitPage(), c.ShownPage);
        EXPECT_EQ(m_tab->CurrentPage(), c.ShownPage);
        // Clearing drops the hits and the current one, so each case starts afresh.
        m_tab->Search().ClearSearch();
    }
}

TEST_F(TabSearchTest, NextAndPreviousWrapAroundAndMoveTheCurrentHighlight)
{
    AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("word"), false));
    EXPECT_EQ(HitPage(), 2);
    EXPECT_EQ(m_tab->SearchSummary(), QStringLiteral("1 of 3"));
    // Stepping back from the first of three hits goes to the last, on page 9, and the next step
    // forward returns to page 2.
    m_tab->Search().PreviousHit();
    EXPECT_EQ(HitPage(), 9);
    m_tab->Search().NextHit();
    EXPECT_EQ(HitPage(), 2);

    // The rectangle's top is at 712 in PDF coordinates, which count from the bottom; on a page 792
    // points high that is 80 from the top.
    const auto highlights = m_tab->Pages()[1]->Highlights().Items();
    ASSERT_EQ(highlights.size(), 1U);
    EXPECT_TRUE(highlights[0].IsCurrent);
    // 72 points right of the left edge and 80 below the top, at zoom times 96/72 DIP per point.
    const double scale = m_tab->PointsToDip();
    EXPECT_NEAR(highlights[0].Left, 72 * scale, 0.01);
    EXPECT_NEAR(highlights[0].Top, 80 * scale, 0.01);
    EXPECT_NEAR(highlights[0].Width, 72 * scale, 0.01);
    // Page 5 has its hit highlighted too, but only one hit in the document is current.
    EXPECT_FALSE(m_tab->Pages()[4]->Highlights().Items().at(0).IsCurrent);

    m_tab->SetZoom(2); // the rectangles follow the zoom
    // PointsToDip is read again here because the zoom changed it; the scale taken above is out of
    // date.
    EXPECT_NEAR(m_tab->Pages()[1]->Highlights().At(0).Left, 72 * m_tab->PointsToDip(), 0.01);
}

TEST_F(TabSearchTest, TheSummaryNamesTheStateOfTheSearch)
{
    EXPECT_EQ(m_tab->SearchSummary(), QString());
    AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("many"), false));
    // The search starts on the first of the 5000 hits, so two steps lead to the third.
    m_tab->Search().NextHit();
    m_tab->Search().NextHit();
    EXPECT_EQ(m_tab->SearchSummary(), QStringLiteral("3 of 5000+"));
    // The script has no hits for this word. A search that succeeds with none replaces the earlier
    // hits, unlike one that fails.
    AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("absent"), false));
    EXPECT_EQ(m_tab->SearchSummary(), QStringLiteral("No matches"));
    EXPECT_FALSE(m_tab->HasSearchResults());
}

TEST_F(TabSearchTest, AFailedSearchIsReportedAndKeepsThePreviousHits)
{
    AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("word"), false));
    // The failure is set up only after the first search, so that there are three hits to keep. The
    // await returns normally, and the error arrives in the list as title and detail.
    m_client->FailNext(FakeCall::Search,
        quorin::pdfengine::PdfException(quorin::pdfengine::PdfError::Unknown, QStringLiteral("Broken text.")));
    AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("other"), false));
    EXPECT_EQ(m_errors, QStringList {QStringLiteral("Search failed | Broken text.")});
    EXPECT_EQ(m_tab->Search().SearchHits().size(), 3U);
    EXPECT_FALSE(m_tab->IsSearching());
}

TEST_F(TabSearchTest, ClearingRemovesQueryHitsAndHighlights)
{
    AwaitInTest(m_tab->Search().SearchAsync(QStringLiteral("word"), false));
    m_tab->Search().ClearSearch();
    EXPECT_EQ(m_tab->LastQuery(), QString());
    EXPECT_EQ(m_tab->CurrentHit(), -1);
    EXPECT_EQ(m_tab->SearchSummary(), QString());
    // Every page is checked, since the three hits had put highlights on different pages.
    for (const auto *page : m_tab->Pages()) {
        EXPECT_EQ(page->HighlightsModel()->Count(), 0);
    }
}

} // namespace
