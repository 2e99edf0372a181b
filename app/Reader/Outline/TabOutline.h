#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace quorin::pdfengine::worker {
class IRemotePdfDocument;
}

namespace lumivelle::reader {

class OutlineTreeModel;

// The bookmarks of one document tab: the outline as loaded from the worker, once, and the copy a typed
// filter leaves for the panel. A load that fails (a damaged outline, a lost worker, a reply the client
// refuses) leaves the panel empty, reports nothing and lets the next load ask again. UI thread only.
class TabOutline : public QObject
{
    Q_OBJECT

public:
    TabOutline(std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document, QObject *parent);

    [[nodiscard]] OutlineTreeModel *Outline() const { return m_outline; }
    [[nodiscard]] OutlineTreeModel *VisibleOutline() const { return m_visible; }
    [[nodiscard]] bool HasOutline() const { return m_hasOutline; }
    [[nodiscard]] const QString &Filter() const { return m_filter; }
    // Refilters, then announces the new text.
    void SetFilter(const QString &value);
    // A filter with text matched no bookmark of a document that has some.
    [[nodiscard]] bool HasNoMatches() const { return m_hasNoMatches; }

    // Loads the outline once; overlapping calls send one request.
    [[nodiscard]] QCoro::Task<> LoadAsync();

Q_SIGNALS:
    void HasOutlineChanged();
    void FilterChanged();
    void HasNoMatchesChanged();

private:
    void Refilter();

    std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> m_document; // the tab's, shared with requests
    OutlineTreeModel *m_outline;
    OutlineTreeModel *m_visible;
    bool m_hasOutline = false;
    QString m_filter;
    bool m_hasNoMatches = false;
    bool m_loaded = false; // loading has started or finished
};

} // namespace lumivelle::reader
