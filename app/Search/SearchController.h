#pragma once

#include "ui/commands/FeatureController.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace lumivelle::reader {
class DocumentContext;
}

namespace lumivelle::search {

// The reader's search and text selection: the search box's text and match-case rule, searching the
// selected tab and stepping through its hits, copying the selected text and selecting a page's text. The
// operations act on the selected tab and do nothing without one; the search focus needs none. A newly
// selected tab takes over the search box with its own query. UI thread only.
class SearchController : public quorin::ui::commands::FeatureController
{
    Q_OBJECT
    Q_PROPERTY(QString searchText READ SearchText WRITE SetSearchText NOTIFY SearchTextChanged)
    Q_PROPERTY(bool matchCase READ MatchCase WRITE SetMatchCase NOTIFY MatchCaseChanged)

public:
    SearchController(reader::DocumentContext &document, QObject *parent);

    // The search box's text; the query searched is this text trimmed.
    [[nodiscard]] const QString &SearchText() const { return m_searchText; }
    void SetSearchText(const QString &value);
    [[nodiscard]] bool MatchCase() const { return m_matchCase; }
    // A change repeats the selected tab's search with the new rule.
    void SetMatchCase(bool value);

    // Asks the view to focus the search box.
    Q_SLOT void FocusSearch();
    // The search box's Enter: the next hit of an unchanged query that found some, else a new search.
    [[nodiscard]] QCoro::Task<> SearchAsync();
    // F3: the next hit of the same (trimmed) query, even one that found nothing; else a new search.
    [[nodiscard]] QCoro::Task<> FindNextAsync();
    void FindPrevious();
    // Empties the search box, then the selected tab's query, hits and highlights.
    void ClearSearch();
    // Copies the selected text when the document allows it; otherwise warns and copies nothing.
    [[nodiscard]] QCoro::Task<> CopyAsync();
    [[nodiscard]] QCoro::Task<> SelectPageAsync();

Q_SIGNALS:
    void SearchTextChanged();
    void MatchCaseChanged();
    // The view focuses its search box.
    void searchFocusRequested();

private:
    // The newly selected tab's query fills the search box.
    void OnSelectedTabChanged();

    reader::DocumentContext &m_document;
    QString m_searchText;
    bool m_matchCase = false;
};

} // namespace lumivelle::search
