/*
 * Checks the state that a reader's parts share: the one running change, the selected tab and the
 * notices sent to the shell. A change is a token: TryBeginChange hands it out, the context is busy
 * while it lives, and destroying it ends the change. Selection is tested against a full reader
 * page, whose own context knows the tab, next to the fixture's context, which doesn't.
 */
#include "app/Reader/DocumentContext.h"

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Tabs/TabsController.h"
#include "tests/app/AppTestContext.h"
#include "tests/app/kit/FakePdfWorkerClient.h"
#include "tests/support/TestSupport.h"
#include "ui/shell/NotificationItem.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using lumivelle::reader::DocumentContext;
using quorin::ui::shell::NotificationSeverity;
using vellix::testing::AppTestContext;
using vellix::testing::AwaitInTest;
using vellix::testing::FakeDocument;
using vellix::testing::FakePdfWorkerClient;

namespace {

// The context is built from the application context and the client, so it's declared after both
// and destroyed before them.
class DocumentContextTest : public ::testing::Test
{
protected:
    AppTestContext m_app;
    std::shared_ptr<FakePdfWorkerClient> m_client = FakePdfWorkerClient::Create();
    DocumentContext m_document {*m_app.Context, m_client, QStringLiteral("DocumentContextTest")};
};

} // namespace

TEST_F(DocumentContextTest, OneChangeRunsAtATimeAndQuittingSeesItUntilItEnds)
{
    // Each signal adds one entry. Ending with exactly {true, false} shows that neither the refused
    // change nor the handover below signalled anything.
    std::vector<bool> busy;
    QObject::connect(&m_document, &DocumentContext::IsBusyChanged, [&] { busy.push_back(m_document.IsBusy()); });
    {
        std::optional<DocumentContext::Change> change = m_document.TryBeginChange(QStringLiteral("Saving…"));
        ASSERT_TRUE(change.has_value());
        EXPECT_TRUE(m_document.IsBusy());
        EXPECT_EQ(m_document.BusyText(), QStringLiteral("Saving…"));
        EXPECT_FALSE(m_document.Changes().IsIdle());
        EXPECT_FALSE(m_document.TryBeginChange(QStringLiteral("Another")).has_value()) << "one change at a time";
        EXPECT_EQ(m_document.BusyText(), QStringLiteral("Saving…")) << "a refused change says nothing";

        // A change handed on still ends once.
        std::optional<DocumentContext::Change> moved = std::move(change);
        // Moving from an optional leaves it engaged, so this destroys a moved-from Change. That
        // must not end the change, which now belongs to the new holder until the scope closes.
        change.reset();
        EXPECT_TRUE(m_document.IsBusy());
    }
    EXPECT_FALSE(m_document.IsBusy());
    EXPECT_TRUE(m_document.Changes().IsIdle());
    EXPECT_EQ(busy, std::vector<bool>({true, false}));
    // The returned optional is a temporary that dies at the end of this statement, so the context
    // is idle again on the next line.
    EXPECT_TRUE(m_document.TryBeginChange(QStringLiteral("Next")).has_value());
    EXPECT_FALSE(m_document.IsBusy());
}

TEST_F(DocumentContextTest, AChangeThatOutlivesItsContextEndsQuietly)
{
    auto document = std::make_unique<DocumentContext>(*m_app.Context, m_client, QStringLiteral("DocumentContextTest"));
    std::optional<DocumentContext::Change> change = document->TryBeginChange(QStringLiteral("Working…"));
    ASSERT_TRUE(change.has_value());
    // The context goes first while the token is still held, the reverse of the usual order.
    document.reset();
    change.reset(); // must not reach the context that is gone
    SUCCEED();
}

TEST_F(DocumentContextTest, OnlyAnOpenTabCanBeSelected)
{
    lumivelle::ReaderPageViewModel reader(*m_app.Context, m_client, true);
    const QString path = m_app.PlainFile(QStringLiteral("a.pdf"));
    m_client->AddDocument(path, FakeDocument::WithPages(2));
    lumivelle::reader::PdfTabViewModel *tab
        = AwaitInTest(reader.TabsFeature()->OpenPathAsync(path, std::nullopt, true));
    ASSERT_NE(tab, nullptr);
    DocumentContext &shared = reader.Shared();
    ASSERT_EQ(shared.SelectedTab(), tab);

    int changes = 0;
    QObject::connect(&shared, &DocumentContext::SelectedTabChanged, [&] { ++changes; });
    // Both contexts feed one counter, so a single zero covers the two calls that follow.
    QObject::connect(&m_document, &DocumentContext::SelectedTabChanged, [&] { ++changes; });
    m_document.SelectTab(tab);
    shared.SelectTab(tab);
    EXPECT_EQ(changes, 0) << "another reader's tab, and the selected one again, change nothing";
    EXPECT_EQ(m_document.SelectedTab(), nullptr);
    EXPECT_EQ(reader.SelectedDocument(), tab);

    // Null is accepted as "no tab" and clears the selection, with one signal.
    shared.SelectTab(nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(reader.SelectedDocument(), nullptr);
    EXPECT_FALSE(reader.HasSelection());
}

TEST_F(DocumentContextTest, NoticesReachTheShell)
{
    // Counted relative to what the shell already holds, so earlier notifications don't matter.
    const auto before = m_app.Shell->Notifications()->Items().size();
    m_document.Notify(NotificationSeverity::Warning, QStringLiteral("Title"), QStringLiteral("Message"));
    const auto items = m_app.Shell->Notifications()->Items();
    ASSERT_EQ(items.size(), before + 1);
    EXPECT_EQ(items.back()->Title(), QStringLiteral("Title"));
    EXPECT_EQ(items.back()->Severity(), NotificationSeverity::Warning);
}
