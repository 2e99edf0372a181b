/*
 * Checks what RecentItemsStore keeps, what it drops and in which order it lists items. Time comes
 * from a ManualClock that the tests move by hand, so the order by last use does not depend on how
 * fast they run. The expected lists put favourites first and, within each group, the latest use
 * first.
 */
#include "platform/storage/RecentItemsStore.h"

#include "tests/platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

using namespace quorin::storage;
using vellix::testing::DatabaseTest;
using vellix::testing::ManualClock;

namespace {

const QString file = QString::fromLatin1(RecentItemsStore::FileKind);

QString Doc(int n)
{
    return QStringLiteral("/home/user/docs/file-%1.pdf").arg(n);
}

class RecentItemsStoreTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the store is built on m_database.
        DatabaseTest::SetUp();
        m_store = std::make_unique<RecentItemsStore>(m_database, m_clock.Clock());
    }

    // Touches each path one second after the previous one.
    void TouchInTurn(const std::vector<QString> &paths, int retain = RecentItemsStore::DefaultRetain)
    {
        for (const QString &path : paths) {
            // Without this step several items would share one time, and last use could not decide
            // their order.
            m_clock.Advance(1);
            m_store->Touch(file, path, std::nullopt, retain);
        }
    }

    [[nodiscard]] QStringList Paths() const
    {
        QStringList paths;
        for (const RecentItem &item : m_store->List(file)) {
            paths << item.Path;
        }
        return paths;
    }

    ManualClock m_clock;
    std::unique_ptr<RecentItemsStore> m_store;
};

TEST_F(RecentItemsStoreTest, KeepsTheTwentyMostRecentAndEveryFavourite)
{
    TouchInTurn({Doc(0)});
    m_store->SetFavorite(file, Doc(0), true);
    std::vector<QString> many;
    for (int i = 1; i <= 25; ++i) {
        many.push_back(Doc(i));
    }
    TouchInTurn(many);

    const std::vector<RecentItem> items = m_store->List(file);
    // One favourite and twenty others: of the 25 later paths, 6 to 25 stay and 1 to 5 are dropped.
    // The favourite takes none of the twenty places, though it is the oldest item.
    ASSERT_EQ(items.size(), 21U);
    EXPECT_EQ(items.front().Path, Doc(0));
    EXPECT_TRUE(items.front().IsFavorite);
    EXPECT_EQ(items.at(1).Path, Doc(25));
    EXPECT_EQ(items.back().Path, Doc(6));
    // Touch was given no display name, so the file name from the path is used.
    EXPECT_EQ(items.at(1).DisplayName, QStringLiteral("file-25.pdf"));
    EXPECT_EQ(items.at(1).LastUsed, m_clock.Current());
}

TEST_F(RecentItemsStoreTest, TouchingAgainMovesToTopAndKeepsTheFlag)
{
    TouchInTurn({Doc(1), Doc(2), Doc(3)});
    m_store->SetFavorite(file, Doc(1), true);
    m_store->SetFavorite(file, Doc(2), true);
    m_clock.Advance(1);
    m_store->Touch(file, Doc(1), QStringLiteral("Renamed"));

    const std::vector<RecentItem> items = m_store->List(file);
    ASSERT_EQ(items.size(), 3U);
    // A second touch replaces the name and the time but leaves the favourite flag set.
    EXPECT_EQ(items.at(0), (RecentItem{file, Doc(1), QStringLiteral("Renamed"), m_clock.Current(), true}));
    // Doc(2) stands before Doc(3), which was used later, because it is a favourite.
    EXPECT_EQ(items.at(1).Path, Doc(2));
    EXPECT_EQ(items.at(2).Path, Doc(3));
}

TEST_F(RecentItemsStoreTest, RetainOfZeroOrLessDropsEveryNonFavourite)
{
    for (int retain : {0, -4}) {
        SCOPED_TRACE(retain);
        // The second argument removes favourites too, so each round starts with an empty list.
        m_store->Clear(file, true);
        TouchInTurn({Doc(1), Doc(2)});
        m_store->SetFavorite(file, Doc(1), true);
        TouchInTurn({Doc(3)}, retain);
        // Even Doc(3), touched a moment ago, is dropped when nothing is to be retained.
        EXPECT_EQ(Paths(), QStringList{Doc(1)});
    }
}

TEST_F(RecentItemsStoreTest, PathsDifferingInCaseAndKindsAreSeparate)
{
    TouchInTurn({QStringLiteral("/a/File.pdf"), QStringLiteral("/a/file.pdf")});
    m_store->Touch(QString::fromLatin1(RecentItemsStore::ProjectKind), QStringLiteral("/a/file.pdf"));
    // The entry of the other kind is not listed, though its path equals one of these.
    EXPECT_EQ(Paths(), (QStringList{QStringLiteral("/a/file.pdf"), QStringLiteral("/a/File.pdf")}));
}

TEST_F(RecentItemsStoreTest, FavouriteRemoveAndClear)
{
    TouchInTurn({Doc(1), Doc(2), Doc(3)});
    m_store->SetFavorite(file, Doc(9), true); // not listed: nothing happens
    m_store->SetFavorite(file, Doc(1), true);
    m_store->Remove(file, Doc(2));
    EXPECT_EQ(Paths(), (QStringList{Doc(1), Doc(3)}));

    m_store->Clear(file);
    EXPECT_EQ(Paths(), QStringList{Doc(1)});
    m_store->Clear(file, true);
    EXPECT_TRUE(Paths().isEmpty());
}

} // namespace
