#include "app/Reader/PageImageBudget.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/Reader/ScopedPageImageLimit.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/app/kit/ScriptedDialogService.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using lumivelle::ReaderPageViewModel;
using lumivelle::reader::PageImageBudget;
using lumivelle::reader::PdfPageViewModel;
using lumivelle::reader::PdfTabViewModel;
using vellix::testing::AwaitInTest;
using vellix::testing::FakeDocument;

namespace {

constexpr int pagesPerDocument = 30;
// A letter page at zoom 1 and scaling 1 is 816 x 1,056 pixels.
constexpr qint64 pageBytes = qint64(816) * 1056 * 4;
// The view keeps this many pages live around the viewport.
constexpr int livePages = 3;

// A stand-in for the reader view's page column of each window: it shows the selected tab of its reader
// and keeps the pages around its scroll position live, as the column realizes and recycles containers.
class ColumnStandIn
{
public:
    explicit ColumnStandIn(ReaderPageViewModel &reader)
        : m_reader(reader)
    { }

    // Follows the reader's selected tab, at the place it was left.
    void Follow()
    {
        Clear();
        m_tab = m_reader.SelectedDocument();
        ScrollTo(m_positions[m_tab]);
    }

    // The first live page becomes first.
    void ScrollTo(int first)
    {
        Clear();
        m_positions[m_tab] = first;
        for (int i = first; i < std::min(first + livePages, m_tab->PageCount()); ++i) {
            PdfPageViewModel *page = m_tab->Pages()[static_cast<std::size_t>(i)];
            m_tab->PageRealized(page);
            m_live.push_back(page);
        }
    }

    [[nodiscard]] PdfTabViewModel *Tab() const { return m_tab; }
    [[nodiscard]] const std::vector<PdfPageViewModel *> &Live() const { return m_live; }

private:
    void Clear()
    {
        for (PdfPageViewModel *page : m_live) {
            m_tab->PageUnrealized(page);
        }
        m_live.clear();
    }

    ReaderPageViewModel &m_reader;
    PdfTabViewModel *m_tab = nullptr;
    std::map<const PdfTabViewModel *, int> m_positions;
    std::vector<PdfPageViewModel *> m_live;
};

class ReaderPageMemoryTest : public ::testing::Test
{
protected:
    ReaderPageMemoryTest()
    {
        m_app.Context->SetDialogs(m_dialogs);
        QCoreApplication::processEvents();
    }

    ~ReaderPageMemoryTest() override
    {
        for (PdfTabViewModel *tab : AllTabs()) {
            AwaitInTest(tab->DisposeAsync());
        }
    }

    PdfTabViewModel *Open(const QString &name)
    {
        const QString path = m_app.PlainFile(name);
        m_client->AddDocument(path, FakeDocument::WithPages(pagesPerDocument));
        return AwaitInTest(m_reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));
    }

    [[nodiscard]] std::vector<PdfTabViewModel *> AllTabs() const
    {
        std::vector<PdfTabViewModel *> tabs;
        for (const ReaderPageViewModel *reader : std::vector<const ReaderPageViewModel *> {&m_reader, m_secondary}) {
            if (reader != nullptr) {
                const QList<PdfTabViewModel *> own = reader->Tabs();
                tabs.insert(tabs.end(), own.cbegin(), own.cend());
            }
        }
        return tabs;
    }

    // The budget holds what the tabs hold, within its limit; only the tab a window shows holds images, and
    // every page the view shows has one.
    void ExpectWithinTheBudget(const std::set<const PdfTabViewModel *> &shown, const char *when) const
    {
        SCOPED_TRACE(when);
        qint64 held = 0;
        for (const PdfTabViewModel *tab : AllTabs()) {
            for (const PdfPageViewModel *page : tab->Pages()) {
                held += page->HasImage() ? page->Image().sizeInBytes() : 0;
                if (!shown.contains(tab)) {
                    EXPECT_FALSE(page->HasImage()) << "a hidden tab kept page " << page->Number();
                }
            }
        }
        EXPECT_EQ(held, PageImageBudget::Shared().Charged());
        EXPECT_LE(held, PageImageBudget::Shared().Limit());
        for (const ColumnStandIn *column : std::vector<const ColumnStandIn *> {&m_column, m_secondColumn.get()}) {
            if (column == nullptr) {
                continue;
            }
            for (const PdfPageViewModel *page : column->Live()) {
                EXPECT_TRUE(page->HasImage()) << "page " << page->Number() << " in view has no image";
            }
        }
    }

    void ScrollEndToEnd(ColumnStandIn &column, const std::set<const PdfTabViewModel *> &shown)
    {
        for (int first = 0; first < pagesPerDocument; first += 2) {
            column.ScrollTo(first);
            ExpectWithinTheBudget(shown, "while scrolling");
        }
    }

    vellix::testing::AppTestContext m_app;
    std::shared_ptr<vellix::testing::FakePdfWorkerClient> m_client = vellix::testing::FakePdfWorkerClient::Create();
    std::shared_ptr<vellix::testing::ScriptedDialogService> m_dialogs
        = std::make_shared<vellix::testing::ScriptedDialogService>();
    ReaderPageViewModel m_reader {*m_app.Context, m_client, false};
    ReaderPageViewModel *m_secondary = nullptr; // child of m_reader
    ColumnStandIn m_column {m_reader};
    std::unique_ptr<ColumnStandIn> m_secondColumn;
};

TEST_F(ReaderPageMemoryTest, FiveDocumentsScrolledEndToEndStayWithinOneBudgetAcrossTabsAndWindows)
{
    // Room for ten pages: far fewer than five scrolled documents would keep.
    const vellix::testing::ScopedPageImageLimit limit(10 * pageBytes);
    std::vector<PdfTabViewModel *> tabs;
    for (int i = 0; i < 5; ++i) {
        tabs.push_back(Open(QStringLiteral("manual-%1.pdf").arg(i)));
        m_column.Follow();
        ScrollEndToEnd(m_column, {tabs.back()});
    }
    ASSERT_EQ(m_client->Renders().size(), std::size_t(5 * pagesPerDocument));

    // Switching back shows the first document where it was left, rendered again.
    m_reader.SetSelectedDocument(tabs[0]);
    m_column.Follow();
    ExpectWithinTheBudget({tabs[0]}, "after switching back");
    ScrollEndToEnd(m_column, {tabs[0]});

    // A second window shows a moved tab; both windows' tabs share the one budget.
    QObject::connect(&m_reader, &ReaderPageViewModel::NewWindowRequested,
        [this](ReaderPageViewModel *secondary) { m_secondary = secondary; });
    m_reader.TabsFeature()->OpenInNewWindow(tabs[2]);
    ASSERT_NE(m_secondary, nullptr);
    ASSERT_EQ(m_secondary->SelectedDocument(), tabs[2]);
    m_secondColumn = std::make_unique<ColumnStandIn>(*m_secondary);
    m_secondColumn->Follow();
    m_column.Follow();
    const std::set<const PdfTabViewModel *> shown {m_reader.SelectedDocument(), tabs[2]};
    ExpectWithinTheBudget(shown, "with two windows");
    ScrollEndToEnd(*m_secondColumn, shown);
    ScrollEndToEnd(m_column, shown);
}

} // namespace
