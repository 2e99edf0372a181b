/*
 * Copies the engine's outline into value nodes and filters them by title. Titles are folded once
 * at construction, so Filter only compares ready strings, and each constructor totals its subtree
 * from the totals its children already hold.
 */
#include "app/Reader/Outline/OutlineNode.h"

#include "engine/PdfOutlineItem.h"
#include "platform/localization/SearchFold.h"

namespace lumivelle::reader {

namespace {

// Only one level is visited: a node over a leaf and a child of count 3 gets 1 + 1 + 3 = 5.
int CountOf(const std::vector<OutlineNode> &children)
{
    int count = 1;
    for (const OutlineNode &child : children) {
        count += child.Count();
    }
    return count;
}

} // namespace

// m_folded is made from m_title, so m_title must stay declared first.
OutlineNode::OutlineNode(const quorin::pdfengine::PdfOutlineItem &item)
    : m_title(item.Title.isEmpty() ? QString(QChar(UntitledMark)) : item.Title)
    , m_folded(Fold(m_title))
    , m_pageIndex(item.PageIndex)
{
    m_children.reserve(item.Children.size());
    for (const auto &child : item.Children) {
        m_children.emplace_back(child);
    }
    m_count = CountOf(m_children);
}

// m_count reads the member, since the parameter has been moved from by then.
OutlineNode::OutlineNode(const OutlineNode &source, std::vector<OutlineNode> children, bool expanded)
    : m_title(source.m_title)
    , m_folded(source.m_folded)
    , m_pageIndex(source.m_pageIndex)
    , m_children(std::move(children))
    , m_expanded(expanded)
    , m_count(CountOf(m_children))
{ }

QString OutlineNode::PageText() const
{
    return HasPage() ? QString::number(m_pageIndex + 1) : QString();
}

std::optional<OutlineNode> OutlineNode::Filter(const QString &foldedQuery) const
{
    // An empty query is contained in every title and would keep every node.
    if (m_folded.contains(foldedQuery)) {
        return OutlineNode(*this, m_children, false);
    }
    std::vector<OutlineNode> kept;
    for (const OutlineNode &child : m_children) {
        if (std::optional<OutlineNode> match = child.Filter(foldedQuery)) {
            kept.push_back(std::move(*match));
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    return OutlineNode(*this, std::move(kept), true);
}

QString OutlineNode::Fold(const QString &text)
{
    return quorin::localization::FoldForSearch(text, QLocale());
}

// The folded title and the count follow from the compared members.
bool OutlineNode::operator==(const OutlineNode &other) const
{
    return m_title == other.m_title && m_pageIndex == other.m_pageIndex && m_expanded == other.m_expanded
        && m_children == other.m_children;
}

} // namespace lumivelle::reader
