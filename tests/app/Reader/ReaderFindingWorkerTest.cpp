// Bookmarks, search and text selection of a tab over a real worker process and real manuals, checked
// against qpdf and pdftotext.

#include "app/Reader/Outline/OutlineTreeModel.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "app/Reader/Text/TextSelection.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkerProcessTest.h"

#include <QFile>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using lumivelle::reader::OutlineNode;
using lumivelle::reader::OutlineTreeModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfPageText;
using namespace vellix::testing;

namespace {

const QString manualName = QStringLiteral("libtasn1-doc/libtasn1.pdf");

// Each test opens one tab over the base fixture's worker; m_tab keeps it so that TearDown can
// dispose of it.
class ReaderFindingWorkerTest : public WorkerProcessTest
{
protected:
    void SetUp() override
    {
        WorkerProcessTest::SetUp();
        LoadApplicationStrings();
    }

    // The tab is disposed of before the base class shuts down, while the worker client it talks to
    // still exists. A test that opened no tab skips this.
    void TearDown() override
    {
        if (m_tab) {
            AwaitInTest(m_tab->DisposeAsync());
            m_tab.reset();
        }
        WorkerProcessTest::TearDown();
    }

    // The returned reference is valid until the next Open or TearDown, since m_tab owns the tab.
    PdfTabViewModel &Open(const QString &path)
    {
        m_tab = std::make_unique<PdfTabViewModel>(AwaitInTest(m_client->OpenAsync(path)), nullptr);
        m_tab->SetViewport(900, 700);
        return *m_tab;
    }

    // The text of every page as pdftotext gives it.
    [[nodiscard]] QStringList PdftotextPages(const QString &path, std::optional<int> page = std::nullopt) const
    {
        // Each call overwrites the same file, so the text is read in before returning.
        const QString out = m_dir.filePath(QStringLiteral("text.txt"));
        QStringList arguments;
        // The same number as first and last page limits the output to that page, which is then
        // entry 0 of the result, not entry page - 1.
        if (page) {
            arguments << QStringLiteral("-f") << QString::number(*page) << QStringLiteral("-l")
                      << QString::number(*page);
        }
        const ProgramResult result = RunProgram(QStringLiteral("pdftotext"), arguments << path << out);
        EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // pdftotext ends each page with a form feed, so the list has an empty entry after the last
        // page.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\f'));
    }

    std::unique_ptr<PdfTabViewModel> m_tab;
};

// Makes lines comparable whose spacing differs between the two text extractors.
QString WithoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// The 0-based page a qpdf outline entry points to: its destination (an array, or a dictionary whose /D
// holds one) starts with a page object, found among the document's pages; -1 without one.
int TargetPage(const nlohmann::json &item, const std::vector<std::string> &pages)
{
    // A missing destination becomes a JSON null, which fails the array check below and gives -1.
    nlohmann::json dest = item.value("dest", nlohmann::json());
    if (dest.is_object()) {
        dest = dest.value("/D", nlohmann::json());
    }
    // A named destination is a string and also ends here as -1.
    if (!dest.is_array() || dest.empty() || !dest[0].is_string()) {
        return -1;
    }
    // Pages are matched by object reference and the position found is the index: with pages "5 0
    // R" and "9 0 R", a destination starting with "9 0 R" gives 1.
    const auto found = std::find(pages.cbegin(), pages.cend(), dest[0].get<std::string>());
    return found == pages.cend() ? -1 : static_cast<int>(found - pages.cbegin());
}

// (title, 0-based page) of every bookmark depth-first, "/" joining a child to its parent.
void Flatten(
    const nlohmann::json &items, const std::vector<std::string> &pages, const QString &prefix, QStringList &out)
{
    for (const auto &item : items) {
        const QString title = prefix + QString::fromStdString(item.value("title", std::string()));
        // The page is added to the entry but not to the prefix passed down: "A" on page 0 with a
        // child "B" on page 2 gives "A @0" and "A/B @2".
        out.append(title + QStringLiteral(" @") + QString::number(TargetPage(item, pages)));
        Flatten(item["kids"], pages, title + QLatin1Char('/'), out);
    }
}

// Builds the same strings from the tab's own tree. Both versions must keep the same format and
// order, as the lists are compared directly.
void Flatten(const std::vector<OutlineNode> &nodes, const QString &prefix, QStringList &out)
{
    for (const OutlineNode &node : nodes) {
        const QString title = prefix + node.Title();
        out.append(title + QStringLiteral(" @") + QString::number(node.PageIndex()));
        Flatten(node.Children(), title + QLatin1Char('/'), out);
    }
}

QStringList QpdfOutline(const QString &path)
{
    const ProgramResult result = RunProgram(QStringLiteral("qpdf"),
        {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), QStringLiteral("--json-key=pages"), path});
    EXPECT_EQ(result.ExitCode, 0);
    const nlohmann::json json = nlohmann::json::parse(result.Output.toStdString());
    std::vector<std::string> pages;
    // qpdf lists pages in document order, so a position in this vector is a 0-based page index.
    for (const auto &page : json["pages"]) {
        pages.push_back(page["object"].get<std::string>());
    }
    QStringList flat;
    Flatten(json["outlines"], pages, QString(), flat);
    return flat;
}

TEST_F(ReaderFindingWorkerTest, SearchFindsTheSamePagesAsPdftotextAndGrep)
{
    const QString manual = WorkerRealPdf(m_dir, manualName);
    PdfTabViewModel &tab = Open(manual);
    const QString word = QStringLiteral("structure");
    AwaitInTest(tab.Search().SearchAsync(word, false));

    // A page can hold several hits; the set keeps each page once, which is all that the text
    // output can be compared with.
    std::set<int> found;
    for (const auto &hit : tab.Search().SearchHits()) {
        found.insert(hit.Page);
    }
    std::set<int> expected;
    const QStringList pages = PdftotextPages(manual);
    for (int i = 0; i < tab.PageCount(); ++i) {
        // Ignores case to agree with the search above. value() gives an empty string for a page
        // that pdftotext did not write.
        if (pages.value(i).contains(word, Qt::CaseInsensitive)) {
            expected.insert(i);
        }
    }
    // Without this, two empty sets would pass as equal.
    EXPECT_GT(expected.size(), 1U);
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(tab.Pages()[static_cast<std::size_t>(*found.begin())]->HighlightsModel()->Count() > 0);
}

TEST_F(ReaderFindingWorkerTest, ASelectedLineCopiesWhatPdftotextGivesForIt)
{
    const QString manual = WorkerRealPdf(m_dir, manualName);
    PdfTabViewModel &tab = Open(manual);
    constexpr int pageIndex = 4;
    const PdfPageText text = AwaitInTest(tab.SharedDocument()->GetPageCharactersAsync(pageIndex));
    // pdftotext counts pages from 1, hence the + 1.
    const QStringList lines = PdftotextPages(manual, pageIndex + 1).value(0).split(QLatin1Char('\n'));
    QStringList expected;
    for (const QString &line : lines) {
        expected.append(WithoutSpaces(line));
    }

    // Three lines from the middle of the page, each selected with a triple click on its first letter.
    int checked = 0;
    // Starts a third into the text, past the page head, and stops after three lines that qualify.
    for (qsizetype i = text.Text.size() / 3; i < text.Text.size() && checked < 3; ++i) {
        // Only the first character of a line is of interest, that is one that follows a line
        // break.
        if (i > 0 && text.Text.at(i - 1) != QLatin1Char('\n')) {
            continue;
        }
        const auto &box = text.Boxes.at(static_cast<std::size_t>(i));
        // A character without width gives no point to click on, and a line that does not start
        // with a letter is skipped. Boxes has one entry per character of Text.
        if (box.Right - box.Left <= 0 || !text.Text.at(i).isLetter()) {
            continue;
        }
        auto *page = tab.Pages()[pageIndex];
        // ToView needs the page's geometry to place the point correctly.
        AwaitInTest(tab.EnsureGeometryAsync(page));
        const QPointF at = tab.ToView(*page, (box.Left + box.Right) / 2, (box.Bottom + box.Top) / 2);
        // The centre of the letter is clicked; a count of 3 stands for the triple click that
        // selects the whole line.
        ASSERT_TRUE(AwaitInTest(tab.Selection().BeginSelectionAsync(page, at.x(), at.y(), 3)));
        SCOPED_TRACE(tab.SelectedText().toStdString());
        EXPECT_FALSE(tab.SelectedText().contains(QLatin1Char('\n')));
        EXPECT_TRUE(expected.contains(WithoutSpaces(tab.SelectedText())));
        ++checked;
    }
    // Fails when too few lines qualified, as the loop alone would then pass with little or nothing
    // compared.
    EXPECT_EQ(checked, 3);
}

TEST_F(ReaderFindingWorkerTest, TheOutlineOfAManualMatchesQpdf)
{
    const QString manual = WorkerRealPdf(m_dir, manualName);
    PdfTabViewModel &tab = Open(manual);
    AwaitInTest(tab.LoadOutlineAsync());
    QStringList loaded;
    Flatten(tab.Outline()->Roots(), QString(), loaded);
    // Makes sure that a real tree was loaded before the two lists are compared.
    EXPECT_GT(loaded.size(), 10);
    EXPECT_EQ(loaded, QpdfOutline(manual));
}

TEST_F(ReaderFindingWorkerTest, TypingResumeFindsTheBookmarkResume)
{
    const QString fixture = FixturePath(QStringLiteral("reader/outline-accents.pdf"));
    PdfTabViewModel &tab = Open(fixture);
    AwaitInTest(tab.LoadOutlineAsync());
    QStringList loaded;
    Flatten(tab.Outline()->Roots(), QString(), loaded);
    QStringList expected = QpdfOutline(fixture);
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^ @")), QStringLiteral("\u2014 @"));
    EXPECT_EQ(loaded, expected);

    tab.SetOutlineFilter(QStringLiteral("resume"));
    // The filter ignores case and accents, so plain "resume" finds the accented title and leaves
    // just that root.
    ASSERT_EQ(tab.VisibleOutline()->Count(), 1);
    EXPECT_EQ(tab.VisibleOutline()->Roots().front().Title(), QStringLiteral("R\u00E9sum\u00E9"));
    EXPECT_EQ(tab.VisibleOutline()->Roots().front().PageIndex(), 1);
}

// The latest search wins: a clear or a newer search makes a running one be ignored when it ends, and
// the cancelled request does not keep the next one from being answered.
TEST_F(ReaderFindingWorkerTest, TheLatestSearchWins)
{
    PdfTabViewModel &tab = Open(WorkerRealPdf(m_dir, manualName));
    // The task is kept without being awaited, so the search is still under way when the next call
    // comes.
    QCoro::Task<> running = tab.Search().SearchAsync(QStringLiteral("structure"), false);
    EXPECT_TRUE(tab.IsSearching());
    // An empty query clears the search at once, without waiting for the running one.
    AwaitInTest(tab.Search().SearchAsync(QString(), false));
    EXPECT_FALSE(tab.IsSearching());
    EXPECT_EQ(tab.SearchSummary(), QString());
    // Lets the overtaken search end; it must not bring back results, a summary or the busy state.
    AwaitInTest(std::move(running));
    EXPECT_FALSE(tab.HasSearchResults());
    EXPECT_FALSE(tab.IsSearching());
    EXPECT_EQ(tab.SearchSummary(), QString());

    QCoro::Task<> older = tab.Search().SearchAsync(QStringLiteral("structure"), false);
    AwaitInTest(tab.Search().SearchAsync(QStringLiteral("libtasn1"), false));
    // A copy of the newer hits, taken before the older search ends, so that a late overwrite would
    // show.
    const auto newest = tab.Search().SearchHits();
    EXPECT_FALSE(newest.empty());
    AwaitInTest(std::move(older));
    EXPECT_EQ(tab.Search().SearchHits(), newest);
    // The query kept must belong to the hits shown, not to the search that finished last.
    EXPECT_EQ(tab.LastQuery(), QStringLiteral("libtasn1"));
    EXPECT_FALSE(tab.IsSearching());
}

} // namespace
