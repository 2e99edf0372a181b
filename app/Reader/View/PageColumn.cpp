/*
 * Keeps delegate items only for the pages near the viewport and puts them at the tab's offsets.
 * Setters and tab signals lay nothing out themselves: they call polish(), so several changes
 * before a frame end in one Sync() from updatePolish(). Sync() decides which pages are wanted,
 * gives up the other items through Release(), gets the missing ones through Acquire() and
 * positions them with Place(). An item in use sits in m_live under its page, one waiting for reuse
 * in m_spare.
 */
#include "app/Reader/View/PageColumn.h"

#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "ui/shell/ObjectRefListModel.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QtQml>

#include <algorithm>

namespace lumivelle::reader {

PageColumn::PageColumn(QQuickItem *parent)
    : QQuickItem(parent)
{ }

PageColumn::~PageColumn()
{
    ReleaseAll();
    qDeleteAll(m_spare);
}

PdfTabViewModel *PageColumn::Tab() const
{
    return m_tab;
}

QQmlComponent *PageColumn::Delegate() const
{
    return m_delegate;
}

void PageColumn::SetTab(PdfTabViewModel *tab)
{
    if (m_tab == tab) {
        return;
    }
    // Must come before m_tab is replaced: Release() tells m_tab about each page that goes, and
    // that has to be the tab the page belongs to.
    ReleaseAll();
    m_tab = tab;
    Watch();
    UpdateImplicitSize();
    polish();
    Q_EMIT TabChanged();
}

void PageColumn::SetDelegate(QQmlComponent *delegate)
{
    if (m_delegate == delegate) {
        return;
    }
    ReleaseAll();
    // ReleaseAll() has just put items of the old delegate here; if they stayed, Acquire() would
    // hand them out in place of the new delegate's.
    qDeleteAll(m_spare);
    m_spare.clear();
    m_delegate = delegate;
    polish();
    Q_EMIT DelegateChanged();
}

void PageColumn::SetViewportTop(double value)
{
    if (m_viewportTop != value) {
        m_viewportTop = value;
        polish();
        Q_EMIT ViewportChanged();
    }
}

void PageColumn::SetViewportHeight(double value)
{
    if (m_viewportHeight != value) {
        m_viewportHeight = value;
        polish();
        Q_EMIT ViewportChanged();
    }
}

void PageColumn::SetCacheMargin(double value)
{
    if (m_cacheMargin != value) {
        m_cacheMargin = std::max(0.0, value);
        polish();
        Q_EMIT ViewportChanged();
    }
}

QQuickItem *PageColumn::itemOf(PdfPageViewModel *page) const
{
    return m_live.value(page, nullptr);
}

PdfPageViewModel *PageColumn::pageAt(double x, double y) const
{
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        const QQuickItem *item = it.value();
        if (QRectF(item->position(), item->size()).contains(x, y)) {
            return it.key();
        }
    }
    return nullptr;
}

void PageColumn::updatePolish()
{
    Sync();
}

void PageColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        polish();
    }
}

PageColumn::Slot PageColumn::SlotOf(const PdfPageViewModel &page) const
{
    // In single-page mode the one displayed page stands at the top, where the tab scrolls to it.
    return {m_tab->OffsetOf(page.Index()), page.Height()};
}

void PageColumn::Watch()
{
    // Otherwise a replaced tab would go on causing layouts, and its destruction would empty the
    // m_live that by then holds another tab's pages.
    for (const auto &connection : m_tabConnections) {
        disconnect(connection);
    }
    m_tabConnections.clear();
    if (!m_tab) {
        return;
    }
    const auto relayout = [this] {
        UpdateImplicitSize();
        polish();
    };
    auto *displayed = m_tab->DisplayedPages();
    m_tabConnections = {
        connect(m_tab, &PdfTabViewModel::ExtentWidthChanged, this, relayout),
        connect(m_tab, &PdfTabViewModel::ExtentHeightChanged, this, relayout),
        connect(m_tab, &PdfTabViewModel::ZoomChanged, this, relayout),
        connect(m_tab, &PdfTabViewModel::RotationChanged, this, relayout),
        connect(m_tab, &PdfTabViewModel::IsSinglePageChanged, this, relayout),
        connect(displayed, &QAbstractItemModel::rowsInserted, this, relayout),
        connect(displayed, &QAbstractItemModel::rowsRemoved, this, relayout),
        connect(displayed, &QAbstractItemModel::modelReset, this, relayout),
        // The tab's pages die with it: their items go first, and nobody is told.
        connect(m_tab, &QObject::destroyed, this,
            [this] {
                for (QQuickItem *item : std::as_const(m_live)) {
                    item->setVisible(false);
                    m_spare.push_back(item);
                }
                m_live.clear();
                Q_EMIT LiveCountChanged();
            }),
    };
}

void PageColumn::UpdateImplicitSize()
{
    if (!m_tab) {
        setImplicitSize(0, 0);
        return;
    }
    double height = m_tab->ExtentHeight();
    if (m_tab->IsSinglePage() && m_tab->DisplayedPages()->Count() == 1) {
        const auto *page = static_cast<const PdfPageViewModel *>(m_tab->DisplayedPages()->ObjectAt(0));
        height = PageLayout::TopPadding + page->Height() + PageLayout::PageGap + PageLayout::TopPadding;
    }
    setImplicitSize(m_tab->ExtentWidth(), height);
}

void PageColumn::Sync()
{
    if (!m_tab || !m_delegate || m_tab->IsDisposed()) {
        ReleaseAll();
        return;
    }
    // With the top at 1000, a height of 800 and a margin of 600, pages touching 400 to 2400 are
    // wanted. A page at 100 of height 250 ends at 350 and is skipped.
    const double from = m_viewportTop - m_cacheMargin;
    const double to = m_viewportTop + m_viewportHeight + m_cacheMargin;
    QHash<PdfPageViewModel *, QQuickItem *> keep;
    std::vector<PdfPageViewModel *> wanted;
    const auto *displayed = m_tab->DisplayedPages();
    for (int row = 0; row < displayed->Count(); ++row) {
        auto *page = static_cast<PdfPageViewModel *>(displayed->ObjectAt(row));
        const Slot slot = SlotOf(*page);
        if (slot.Top + slot.Height < from) {
            continue;
        }
        // Stopping here relies on the displayed pages standing in order of rising offset.
        if (slot.Top > to) {
            break;
        }
        // take() removes the page from m_live, so what is still there after the loop has left the
        // range. A page that stays keeps its item and is not announced to the tab again.
        if (QQuickItem *item = m_live.take(page)) {
            keep.insert(page, item);
        } else {
            wanted.push_back(page);
        }
    }
    // Pages that left give their items to the pages that came.
    const bool changed = !m_live.isEmpty() || !wanted.empty();
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        Release(it.key(), it.value());
    }
    m_live = std::move(keep);
    for (PdfPageViewModel *page : wanted) {
        if (QQuickItem *item = Acquire(page)) {
            m_live.insert(page, item);
            m_tab->PageRealized(page);
        }
    }
    // Pages that stayed are placed too, since a zoom or width change moves them without changing
    // which are live.
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        Place(it.key(), it.value());
    }
    if (changed) {
        Q_EMIT LiveCountChanged();
    }
}

QQuickItem *PageColumn::Acquire(PdfPageViewModel *page)
{
    if (!m_spare.empty()) {
        QQuickItem *item = m_spare.back();
        m_spare.pop_back();
        item->setProperty("page", QVariant::fromValue(page));
        item->setVisible(true);
        return item;
    }
    QQmlContext *context = m_delegate->creationContext() ? m_delegate->creationContext() : qmlContext(this);
    // Creation is split because "page" is a required property: it has to be set between
    // beginCreate() and completeCreate().
    QObject *created = m_delegate->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(created);
    // Also covers a creation that failed and gave null. The page then stays out of m_live and the
    // next Sync() tries it again.
    if (!item) {
        delete created;
        qmlWarning(this) << "The page delegate must be an Item";
        return nullptr;
    }
    m_delegate->setInitialProperties(item, {{QStringLiteral("page"), QVariant::fromValue(page)}});
    item->setParentItem(this);
    item->setParent(this);
    m_delegate->completeCreate();
    return item;
}

void PageColumn::Release(PdfPageViewModel *page, QQuickItem *item)
{
    if (m_tab) {
        m_tab->PageUnrealized(page);
    }
    if (static_cast<int>(m_spare.size()) < MaxSpare) {
        item->setVisible(false);
        item->setProperty("page", QVariant::fromValue<PdfPageViewModel *>(nullptr));
        m_spare.push_back(item);
    } else {
        // deleteLater() waits for the event loop, so the item is taken out of the scene at once.
        item->setParentItem(nullptr);
        item->deleteLater();
    }
}

void PageColumn::ReleaseAll()
{
    if (m_live.isEmpty()) {
        return;
    }
    // m_live is emptied before the loop, so code that runs during the releases finds no item that
    // is on its way out.
    const auto live = std::exchange(m_live, {});
    for (auto it = live.cbegin(); it != live.cend(); ++it) {
        Release(it.key(), it.value());
    }
    Q_EMIT LiveCountChanged();
}

void PageColumn::Place(PdfPageViewModel *page, QQuickItem *item) const
{
    const Slot slot = SlotOf(*page);
    // A column 1000 wide and a page 613 wide give 193.5, rounded to 194. A page wider than the
    // column gets a negative x and overhangs both sides equally.
    item->setPosition({std::round((width() - page->Width()) / 2), slot.Top});
}

} // namespace lumivelle::reader
