/*
 * Checks that a list model of object pointers drops its rows when a listed object is destroyed,
 * even if that object was listed twice or was removed and added again.
 */
#include "ui/shell/ObjectRefListModel.h"

#include <gtest/gtest.h>

#include <memory>

using quorin::ui::shell::ObjectRefListModel;

namespace {

TEST(ObjectRefListModelTest, AnObjectThatDiesLeavesEveryRowItHeld)
{
    ObjectRefListModel list;
    QObject kept;
    auto doomed = std::make_unique<QObject>();
    list.Append(doomed.get());
    list.Append(&kept);
    list.Append(doomed.get());
    ASSERT_EQ(list.Count(), 3);

    doomed.reset();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ObjectAt(0), &kept);
}

TEST(ObjectRefListModelTest, AnObjectRemovedAndListedAgainIsStillWatched)
{
    ObjectRefListModel list;
    auto item = std::make_unique<QObject>();
    list.Append(item.get());
    list.Append(item.get());
    list.RemoveAt(0);
    list.Remove(item.get());
    // Both rows are gone by now, so this append must leave the object watched whatever the
    // removals did to the earlier watch.
    list.Append(item.get());

    item.reset();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
