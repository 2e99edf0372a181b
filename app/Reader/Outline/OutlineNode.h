#pragma once

#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace quorin::pdfengine {
struct PdfOutlineItem;
}

namespace lumivelle::reader {

// One bookmark of a document's outline as the bookmark panel shows it, with its sub-bookmarks. A value:
// filtering builds new nodes and never changes one.
class OutlineNode
{
    Q_GADGET
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(int pageIndex READ PageIndex CONSTANT)
    Q_PROPERTY(bool hasPage READ HasPage CONSTANT)
    Q_PROPERTY(QString pageText READ PageText CONSTANT)
    Q_PROPERTY(bool expanded READ Expanded CONSTANT)
    Q_PROPERTY(int count READ Count CONSTANT)

public:
    // The title shown for a bookmark whose title is empty.
    static constexpr char16_t UntitledMark = u'\u2014';

    OutlineNode() = default;
    // The whole subtree of item, collapsed.
    explicit OutlineNode(const quorin::pdfengine::PdfOutlineItem &item);

    [[nodiscard]] const QString &Title() const { return m_title; }
    // 0-based target page, -1 without one.
    [[nodiscard]] int PageIndex() const { return m_pageIndex; }
    [[nodiscard]] bool HasPage() const { return m_pageIndex >= 0; }
    // The 1-based page number, empty without a target.
    [[nodiscard]] QString PageText() const;
    [[nodiscard]] const std::vector<OutlineNode> &Children() const { return m_children; }
    // The tree shows the node expanded: set only on ancestors that a filter kept for a descendant.
    [[nodiscard]] bool Expanded() const { return m_expanded; }
    // The node and all its descendants.
    [[nodiscard]] int Count() const { return m_count; }

    // The subtree as a filter shows it: a node whose title contains query (ignoring case and accents, so
    // "resume" finds "Résumé") with all its children collapsed; else the node expanded over the children
    // that match, or nothing when none does. query is folded by the caller with Fold.
    [[nodiscard]] std::optional<OutlineNode> Filter(const QString &foldedQuery) const;

    // Text as the filter compares it: decomposed, combining marks dropped, case-folded.
    [[nodiscard]] static QString Fold(const QString &text);

    [[nodiscard]] bool operator==(const OutlineNode &other) const;

private:
    OutlineNode(const OutlineNode &source, std::vector<OutlineNode> children, bool expanded);

    QString m_title;
    QString m_folded; // m_title as Fold gives it, made once per loaded node
    int m_pageIndex = -1;
    std::vector<OutlineNode> m_children;
    bool m_expanded = false;
    int m_count = 1;
};

} // namespace lumivelle::reader

Q_DECLARE_METATYPE(lumivelle::reader::OutlineNode)
