/*
 * Checks the bookmark tree of a document, from loaded items through filtering to the Qt item
 * model. A small sample outline feeds all the tests. Filtering yields new nodes and leaves the
 * loaded ones alone, so one set of roots serves several queries. The model test then walks the
 * same sample down by index and back up by parent.
 */
#include "app/Reader/Outline/OutlineNode.h"

#include "app/Reader/Outline/OutlineTreeModel.h"
#include "engine/PdfOutlineItem.h"

#include <gtest/gtest.h>

using lumivelle::reader::OutlineNode;
using lumivelle::reader::OutlineTreeModel;
using quorin::pdfengine::PdfOutlineItem;

namespace {

// Part A › Introduction › Goals, Résumé, and an untitled bookmark without a target.
std::vector<OutlineNode> Sample()
{
    // The items are built from the leaf upwards, because each parent takes its children by value.
    // Page numbers here count from zero.
    const PdfOutlineItem goals {QStringLiteral("Goals"), 3, {}};
    const PdfOutlineItem introduction {QStringLiteral("Introduction"), 1, {goals}};
    const PdfOutlineItem partA {QStringLiteral("Part A"), 0, {introduction}};
    return {OutlineNode(partA), OutlineNode(PdfOutlineItem {QStringLiteral("R\u00E9sum\u00E9"), 4, {}}),
        OutlineNode(PdfOutlineItem {QString(), -1, {}})};
}

// The titles the filter keeps, depth-first, "+" marking a node shown expanded.
QStringList Shown(const std::vector<OutlineNode> &roots, const QString &query)
{
    QStringList shown;
    // A std::function is used because the lambda calls itself by name, which an auto variable
    // would not allow.
    const std::function<void(const OutlineNode &)> walk = [&](const OutlineNode &node) {
        shown.append((node.Expanded() ? QStringLiteral("+") : QString()) + node.Title());
        for (const OutlineNode &child : node.Children()) {
            walk(child);
        }
    };
    for (const OutlineNode &root : roots) {
        // Filter yields nothing for a root without a match in its subtree, so that root adds no
        // title. The query is folded first, which is what makes RESUME find the accented title.
        if (const std::optional<OutlineNode> kept = root.Filter(OutlineNode::Fold(query))) {
            walk(*kept);
        }
    }
    return shown;
}

TEST(OutlineNodeTest, LoadedNodesAreCollapsedAndCountTheirSubtree)
{
    const std::vector<OutlineNode> roots = Sample();
    // The count includes the node itself: Part A, Introduction and Goals make 3.
    EXPECT_EQ(roots[0].Count(), 3);
    EXPECT_FALSE(roots[0].Expanded());
    EXPECT_EQ(roots[0].PageText(), QStringLiteral("1"));
    // An empty title is shown as a dash, and page -1 means no target, so the page text stays
    // empty.
    EXPECT_EQ(roots[2].Title(), QStringLiteral("\u2014"));
    EXPECT_FALSE(roots[2].HasPage());
    EXPECT_EQ(roots[2].PageText(), QString());
}

TEST(OutlineNodeTest, FilterKeepsAMatchCollapsedWithItsSubtreeAndExpandsItsAncestors)
{
    struct Case {
        const char *Name;
        QString Query;
        QStringList Expected;
    };
    // For "intro", Part A is kept and expanded only because a child matches. Introduction matches
    // itself, so it stays collapsed and keeps Goals, which does not match. For "goal" both
    // ancestors are expanded.
    const std::vector<Case> cases {
        {"AncestorOfAMatch", QStringLiteral("intro"), {"+Part A", "Introduction", "Goals"}},
        {"AccentsAndCaseIgnored", QStringLiteral("RESUME"), {QStringLiteral("R\u00E9sum\u00E9")}},
        {"AccentedQueryFindsItself", QStringLiteral("sum\u00E9"), {QStringLiteral("R\u00E9sum\u00E9")}},
        {"DeepMatch", QStringLiteral("goal"), {"+Part A", "+Introduction", "Goals"}},
        {"NoMatch", QStringLiteral("zebra"), {}},
    };
    const std::vector<OutlineNode> roots = Sample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Shown(roots, c.Query), c.Expected);
    }
}

TEST(OutlineNodeTest, TheTreeModelGivesEachNodeItsParentAndRoles)
{
    OutlineTreeModel model;
    model.Reset(Sample());
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex partA = model.index(0, 0);
    const QModelIndex introduction = model.index(0, 0, partA);
    const QModelIndex goals = model.index(0, 0, introduction);
    // Model indexes compare by row, column, internal id and model, so parent must rebuild exactly
    // the index that led down to the child.
    EXPECT_EQ(model.parent(goals), introduction);
    EXPECT_EQ(model.parent(introduction), partA);
    EXPECT_FALSE(model.parent(partA).isValid());
    EXPECT_EQ(model.data(goals, OutlineTreeModel::TitleRole).toString(), QStringLiteral("Goals"));
    // Page index 3 is shown as "4", while the node role below still gives the zero-based 3.
    EXPECT_EQ(model.data(goals, OutlineTreeModel::PageTextRole).toString(), QStringLiteral("4"));
    EXPECT_EQ(model.data(goals, OutlineTreeModel::NodeRole).value<OutlineNode>().PageIndex(), 3);
    EXPECT_EQ(model.rowCount(goals), 0);
    // Three roots occupy rows 0 to 2, so row 3 is the first one out of range.
    EXPECT_FALSE(model.index(3, 0).isValid());
}

} // namespace
