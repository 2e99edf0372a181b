/*
 * Checks that the list model exposes the properties of its items as roles, forwards their change
 * signals as dataChanged, and owns the items through insert, move, remove and clear. Roles are
 * looked up by name, so the tests don't depend on role numbers. Order is compared through the
 * titles of all rows, and the count signal is tallied over a whole sequence of edits.
 */
#include "ui/ObjectListModel.h"
#include "platform/core/Errors.h"
#include "tests/ui/SignalCounter.h"
#include "tests/ui/TestItem.h"

#include <QPointer>

#include <gtest/gtest.h>

using quorin::ui::ObjectListModel;
using vellix::testing::TestItem;

namespace {

int RoleOf(const QAbstractItemModel &model, const QByteArray &name)
{
    // An unknown name gives -1, which no valid role uses, so a missing role shows up in the
    // caller's check.
    return model.roleNames().key(name, -1);
}

QStringList Titles(const ObjectListModel<TestItem> &model)
{
    QStringList titles;
    for (int row = 0; row < model.Count(); ++row) {
        titles.append(model.At(row)->Title());
    }
    return titles;
}

// A property derived from another shares its signal: a change reports both roles, and no others.
TEST(ObjectListModelTest, ExposesPropertiesAsRolesAndReportsOnlyTheChangedCell)
{
    ObjectListModel<TestItem> model;
    model.Append(std::make_unique<TestItem>(QStringLiteral("a"), 1));
    model.Append(std::make_unique<TestItem>(QStringLiteral("b"), 2));
    const int titleRole = RoleOf(model, "title");
    ASSERT_GE(titleRole, 0);
    EXPECT_EQ(model.data(model.index(1), RoleOf(model, "size")).toInt(), 2);
    EXPECT_EQ(model.data(model.index(0), RoleOf(model, "item")).value<QObject *>(), model.At(0));

    std::vector<std::pair<int, QList<int>>> changes;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
            // A change of one item must be reported as a single cell, not as a range of rows.
            EXPECT_EQ(from, to);
            changes.emplace_back(from.row(), roles);
        });
    model.At(1)->SetTitle(QStringLiteral("B"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, 1);
    EXPECT_EQ(changes[0].second, (QList<int> {titleRole, RoleOf(model, "hasTitle")}));
    EXPECT_EQ(model.data(model.index(1), titleRole).toString(), QStringLiteral("B"));
    // A null title also flips the derived property, which the model must read afresh from the
    // item.
    model.At(1)->SetTitle(QString());
    EXPECT_FALSE(model.data(model.index(1), RoleOf(model, "hasTitle")).toBool());
}

TEST(ObjectListModelTest, InsertMoveRemoveKeepOrderOwnershipAndCount)
{
    ObjectListModel<TestItem> model;
    vellix::testing::SignalCounter counted(&model, &ObjectListModel<TestItem>::CountChanged);
    for (const char *title : {"a", "b", "c", "d"}) {
        model.Append(std::make_unique<TestItem>(QString::fromLatin1(title)));
    }
    model.Insert(0, std::make_unique<TestItem>(QStringLiteral("z")));
    EXPECT_EQ(Titles(model), QStringList({"z", "a", "b", "c", "d"}));

    // The second index is the row where the item ends up: "z" goes from row 0 to row 4, and below
    // "d" goes from row 3 to row 1.
    model.Move(0, 4);
    EXPECT_EQ(Titles(model), QStringList({"a", "b", "c", "d", "z"}));
    model.Move(3, 1);
    EXPECT_EQ(Titles(model), QStringList({"a", "d", "b", "c", "z"}));

    // QPointer becomes null when its object is destroyed, so it shows whether RemoveAt deleted the
    // item.
    QPointer<TestItem> removed = model.At(1);
    model.RemoveAt(1);
    EXPECT_TRUE(removed.isNull()) << "the model owns its items";
    EXPECT_EQ(Titles(model), QStringList({"a", "b", "c", "z"}));

    // A removed item's later notifications must not reach the model.
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    // Four appends, one insert, one removal and one clear make seven; the two moves leave the
    // count alone and add nothing.
    EXPECT_EQ(counted.count(), 7);

    EXPECT_THROW(model.RemoveAt(0), quorin::core::ArgumentOutOfRangeException);
    EXPECT_THROW(
        model.Insert(2, std::make_unique<TestItem>(QStringLiteral("x"))), quorin::core::ArgumentOutOfRangeException);
    EXPECT_EQ(model.Count(), 0);
}

} // namespace
