/*
 * Checks that ValueListModel offers the properties of a plain gadget as roles, and that its reset
 * and count signals fire only when they should.
 */
#include "ui/ValueListModel.h"

#include "tests/ui/SignalCounter.h"

#include <gtest/gtest.h>

using quorin::ui::ValueListModel;
using quorin::ui::ValueListModelBase;
using vellix::testing::SignalCounter;

namespace {

struct Box {
    Q_GADGET
    Q_PROPERTY(double left MEMBER Left)
    Q_PROPERTY(QString label MEMBER Label)
    Q_PROPERTY(bool wide READ Wide)

public:
    double Left = 0;
    QString Label;
    // A computed property without a stored member: 4 gives false and 12 gives true, the two values
    // used below.
    [[nodiscard]] bool Wide() const { return Left > 10; }
};

TEST(ValueListModelTest, ExposesEveryPropertyOfTheRecordAsARole)
{
    ValueListModel<Box> model;
    model.Append(Box {4, QStringLiteral("a")});
    model.Append(Box {12, QStringLiteral("b")});

    const QHash<int, QByteArray> roles = model.roleNames();
    // Role numbers are looked up by name because the model assigns them. QHash::key returns 0 for
    // a name it lacks, which equals Qt::DisplayRole, and that role is checked below to hold no
    // data.
    const int left = roles.key("left");
    const int label = roles.key("label");
    const int wide = roles.key("wide");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1), left).toDouble(), 12);
    EXPECT_EQ(model.data(model.index(0), label).toString(), QStringLiteral("a"));
    EXPECT_FALSE(model.data(model.index(0), wide).toBool());
    EXPECT_TRUE(model.data(model.index(1), wide).toBool());
    // Row 2 lies just past the two rows, so its index is invalid.
    EXPECT_FALSE(model.data(model.index(2), left).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.At(1).Label, QStringLiteral("b"));
}

TEST(ValueListModelTest, ResetReplacesTheListAndAnnouncesTheCountWhenItChanges)
{
    ValueListModel<Box> model;
    const SignalCounter count(static_cast<ValueListModelBase *>(&model), &ValueListModelBase::CountChanged);
    const SignalCounter resets(&model, &QAbstractItemModel::modelReset);

    model.Reset({Box {1, {}}, Box {2, {}}});
    // The size goes from 0 to 2 and then stays at 2: two resets, but one count change.
    model.Reset({Box {3, {}}, Box {4, {}}});
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.Items().back().Left, 4);

    model.Clear();
    // The second Clear finds the list empty and emits nothing, so the totals rise by just one
    // each.
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(count.count(), 2);
    EXPECT_EQ(resets.count(), 3);
}

} // namespace

#include "ValueListModelTest.moc"
