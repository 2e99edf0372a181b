/*
 * Fetches a document's outline and keeps two models of it: m_outline holds everything loaded, and
 * m_visible is rebuilt from it by Refilter after a load and after each change of the filter.
 */
#include "app/Reader/Outline/TabOutline.h"

#include "app/Reader/Outline/OutlineTreeModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"

#include <QPointer>

namespace lumivelle::reader {

TabOutline::TabOutline(std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
    , m_outline(new OutlineTreeModel(this))
    , m_visible(new OutlineTreeModel(this))
{ }

void TabOutline::SetFilter(const QString &value)
{
    if (m_filter == value) {
        return;
    }
    m_filter = value;
    // Refiltering comes first so that handlers of FilterChanged find the matching rows in place.
    Refilter();
    Q_EMIT FilterChanged();
}

QCoro::Task<> TabOutline::LoadAsync()
{
    if (m_loaded) {
        co_return;
    }
    // Set before the wait, so a second call returns at once, without waiting for the first one's
    // result.
    m_loaded = true;
    // This object may be destroyed during the wait. The guard detects that, and the local pointer
    // keeps the document alive until the request ends.
    QPointer<TabOutline> self(this);
    const auto document = m_document;
    std::vector<quorin::pdfengine::PdfOutlineItem> items;
    bool failed = false;
    try {
        items = co_await document->GetOutlineAsync();
    } catch (const quorin::pdfengine::PdfException &) {
        failed = true;
    } catch (const quorin::pdfengine::worker::PdfWorkerException &) {
        failed = true;
    } catch (const quorin::core::InvalidDataException &) {
        failed = true; // the client refused an outline too long or too deep
    }
    // No member may be touched between the wait and this check.
    if (!self) {
        co_return;
    }
    if (failed) {
        m_loaded = false; // the next opening of the panel asks again
        co_return;
    }
    std::vector<OutlineNode> roots;
    roots.reserve(items.size());
    for (const auto &item : items) {
        roots.emplace_back(item);
    }
    m_outline->Reset(std::move(roots));
    if (m_outline->Count() > 0) {
        m_hasOutline = true;
        Q_EMIT HasOutlineChanged();
    }
    // Applies a filter typed while the load was running; it must follow m_hasOutline, which the
    // no-matches test reads.
    Refilter();
}

void TabOutline::Refilter()
{
    // A filter of spaces only counts as empty and shows the whole outline.
    const QString query = m_filter.trimmed();
    if (query.isEmpty()) {
        m_visible->Reset(m_outline->Roots());
    } else {
        const QString folded = OutlineNode::Fold(query);
        std::vector<OutlineNode> kept;
        for (const OutlineNode &root : m_outline->Roots()) {
            if (std::optional<OutlineNode> match = root.Filter(folded)) {
                kept.push_back(std::move(*match));
            }
        }
        m_visible->Reset(std::move(kept));
    }
    const bool noMatches = m_hasOutline && !query.isEmpty() && m_visible->Count() == 0;
    if (noMatches != m_hasNoMatches) {
        m_hasNoMatches = noMatches;
        Q_EMIT HasNoMatchesChanged();
    }
}

} // namespace lumivelle::reader
