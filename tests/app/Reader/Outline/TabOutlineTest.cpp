/*
 * Checks how a reader tab loads its bookmarks and narrows them with a filter. Each test opens a
 * tab on a scripted worker client, waits for the outline to load, then compares the whole outline
 * with the visible one. The filter changes only the visible outline, and a load that fails can be
 * repeated until one succeeds.
 */
#include "app/Reader/Outline/TabOutline.h"

#include "app/Reader/Outline/OutlineTreeModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "tests/app/Reader/ReaderTabs.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using lumivelle::reader::OutlineTreeModel;
using lumivelle::reader::PdfTabViewModel;
using quorin::pdfengine::PdfOutlineItem;
using namespace vellix::testing;

namespace {

const QString path = QStringLiteral("/docs/outline.pdf");

FakeDocument WithOutline(std::vector<PdfOutlineItem> outline)
{
    FakeDocument script = FakeDocument::WithPages(3);
    script.Outline = std::move(outline);
    return script;
}

std::vector<PdfOutlineItem> Chapters()
{
    return {PdfOutlineItem {QStringLiteral("Part A"), 0, {PdfOutlineItem {QStringLiteral("Introduction"), 1, {}}}},
        PdfOutlineItem {QStringLiteral("Appendix"), 2, {}}};
}

class TabOutlineTest : public ::testing::Test
{
protected:
    // Created anew for each test, so queued failures and scripts do not carry over. The tabs are
    // locals of the test body and are gone before this member is released.
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
};

TEST_F(TabOutlineTest, ADocumentWithoutBookmarksShowsNothingAndReportsNoMisses)
{
    auto tab = OpenFakeTab(*m_client, path, WithOutline({}));
    AwaitInTest(tab->LoadOutlineAsync());
    EXPECT_FALSE(tab->HasOutline());
    // A filter over an empty outline finds nothing, yet that must not be reported as a missed
    // search, since there was nothing to search.
    tab->SetOutlineFilter(QStringLiteral("intro"));
    EXPECT_EQ(tab->VisibleOutline()->Count(), 0);
    EXPECT_FALSE(tab->HasNoOutlineMatches());
}

TEST_F(TabOutlineTest, TheFilterIgnoresBlanksAndSaysWhenNothingMatches)
{
    auto tab = OpenFakeTab(*m_client, path, WithOutline(Chapters()));
    AwaitInTest(tab->LoadOutlineAsync());
    ASSERT_TRUE(tab->HasOutline());
    struct Case {
        const char *Name;
        QString Filter;
        int Roots;
        bool NoMatches;
    };
    // Blanks around the filter are ignored, so two blanks act like no filter and show both roots.
    // " intro " matches the child Introduction, which keeps its root Part A and drops Appendix,
    // leaving one root.
    const std::vector<Case> cases {{"Empty", QString(), 2, false}, {"TwoBlanks", QStringLiteral("  "), 2, false},
        {"WordInBlanks", QStringLiteral(" intro "), 1, false}, {"Nothing", QStringLiteral("zebra"), 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        tab->SetOutlineFilter(c.Filter);
        EXPECT_EQ(tab->VisibleOutline()->Count(), c.Roots);
        EXPECT_EQ(tab->HasNoOutlineMatches(), c.NoMatches);
    }
    EXPECT_EQ(tab->Outline()->Count(), 2); // the loaded outline stays whole
}

TEST_F(TabOutlineTest, AFailedLoadLeavesThePanelEmptyAndIsTriedAgain)
{
    auto tab = OpenFakeTab(*m_client, path, WithOutline(Chapters()));
    // Two failures of different types are queued, and each load uses up one. The first and second
    // loads therefore fail and the third reaches the scripted outline.
    m_client->FailNext(
        FakeCall::Outline, quorin::core::InvalidDataException(QStringLiteral("Invalid outline from the PDF worker.")));
    m_client->FailNext(
        FakeCall::Outline, quorin::pdfengine::worker::PdfWorkerException(QStringLiteral("The worker stopped.")));
    // The failure does not come out of the awaited call. It shows only in the outline staying
    // absent, which also leaves the next load free to ask again.
    AwaitInTest(tab->LoadOutlineAsync());
    EXPECT_FALSE(tab->HasOutline());
    AwaitInTest(tab->LoadOutlineAsync());
    EXPECT_FALSE(tab->HasOutline());
    AwaitInTest(tab->LoadOutlineAsync());
    EXPECT_TRUE(tab->HasOutline());
    EXPECT_EQ(tab->VisibleOutline()->Count(), 2);

    // Loaded once: the script's later bookmarks are not asked for.
    m_client->Document(path).Outline.clear();
    // The script now has no bookmarks, so a second request would empty the outline. The count
    // staying at 2 shows that the loaded one is kept.
    AwaitInTest(tab->LoadOutlineAsync());
    EXPECT_EQ(tab->Outline()->Count(), 2);
}

} // namespace
