/*
 * Offers search, copy and page selection as commands that work on whichever tab is selected when
 * they run. The controller holds just the search box's text and the match-case rule; the query,
 * the hits and the selected text belong to the tab. Each operation fetches the selected tab anew,
 * compares the box with the tab's last query where that matters, and passes the work to the tab's
 * search or selection object. Selecting another tab flows the other way and writes its query into
 * the box.
 */
#include "app/Search/SearchController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/Text/TabSearch.h"
#include "app/Reader/Text/TextSelection.h"
#include "platform/localization/Localizer.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

namespace lumivelle::search {

namespace {

using quorin::localization::Localizer;
using quorin::ui::commands::Async;
using quorin::ui::commands::Plain;
using reader::PdfTabViewModel;

} // namespace

// Async wraps the operations that return a task, Plain the ones that finish within the call. The
// search and clear commands have nullptr where the others name their shortcut.
SearchController::SearchController(reader::DocumentContext &document, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
{
    // The find entry shows the reader first (see the palette's commands), then focuses the search box.
    Declare({
        {"focusSearchCommand", "pdf.find", "pdf.cmd.find", "Ctrl+F", nullptr, {}, Plain([this] { FocusSearch(); })},
        {"findNextCommand", "pdf.findNext", "pdf.cmd.findNext", "F3", nullptr, {},
            Async([this] { return FindNextAsync(); })},
        {"findPreviousCommand", "pdf.findPrevious", "pdf.cmd.findPrevious", "Shift+F3", nullptr, {},
            Plain([this] { FindPrevious(); })},
        {"copyCommand", "pdf.copy", "pdf.cmd.copy", "Ctrl+C", nullptr, {}, Async([this] { return CopyAsync(); })},
        {"selectPageCommand", "pdf.selectPage", "pdf.cmd.selectPage", "Ctrl+A", nullptr, {},
            Async([this] { return SelectPageAsync(); })},
        {"searchCommand", "pdf.search", "pdf.cmd.search", nullptr, nullptr, {},
            Async([this] { return SearchAsync(); })},
        {"clearSearchCommand", "pdf.clearSearch", "pdf.cmd.clearSearch", nullptr, nullptr, {},
            Plain([this] { ClearSearch(); })},
    });
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, &SearchController::OnSelectedTabChanged);
}

void SearchController::SetSearchText(const QString &value)
{
    // Signalling real changes only keeps a view that writes back the value it was just given from
    // starting a loop.
    if (m_searchText == value) {
        return;
    }
    m_searchText = value;
    Q_EMIT SearchTextChanged();
}

void SearchController::SetMatchCase(bool value)
{
    if (m_matchCase == value) {
        return;
    }
    m_matchCase = value;
    Q_EMIT MatchCaseChanged();
    PdfTabViewModel *tab = m_document.SelectedTab();
    // A tab with no query has nothing to repeat; the new rule then waits for its next search. A
    // setter cannot co_await, so the search is started here and runs on after the setter returns.
    if (tab != nullptr && !tab->LastQuery().isEmpty()) {
        quorin::ui::StartAndReport(
            tab->Search().SearchAsync(m_searchText.trimmed(), m_matchCase), QStringLiteral("searching again"));
    }
}

void SearchController::OnSelectedTabChanged()
{
    // This fills the box but starts no search. When no tab is selected, the box keeps its text.
    if (const PdfTabViewModel *tab = m_document.SelectedTab()) {
        SetSearchText(tab->LastQuery());
    }
}

void SearchController::FocusSearch()
{
    Q_EMIT searchFocusRequested();
}

QCoro::Task<> SearchController::SearchAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return;
    }
    if (tab->LastQuery() == m_searchText && tab->HasSearchResults()) {
        tab->Search().NextHit();
        co_return;
    }
    co_await tab->Search().SearchAsync(m_searchText.trimmed(), m_matchCase);
}

QCoro::Task<> SearchController::FindNextAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return;
    }
    // With "foo" as the tab's last query and "foo " in the box, the trimmed texts match, so the
    // key steps on instead of searching again.
    const QString query = m_searchText.trimmed();
    if (tab->LastQuery() == query) {
        tab->Search().NextHit();
        co_return;
    }
    co_await tab->Search().SearchAsync(query, m_matchCase);
}

// Unlike FindNextAsync, this does not compare the box with the last query: it steps back through
// the hits the tab already has, even after the text was edited.
void SearchController::FindPrevious()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->Search().PreviousHit();
    }
}

void SearchController::ClearSearch()
{
    SetSearchText(QString());
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->Search().ClearSearch();
    }
}

QCoro::Task<> SearchController::CopyAsync()
{
    const PdfTabViewModel *tab = m_document.SelectedTab();
    // An empty selection leaves before the permission is checked, so the warning appears only when
    // there was something to copy.
    if (tab == nullptr || tab->SelectedText().isEmpty()) {
        co_return;
    }
    if (!tab->Info().CanCopy) {
        const Localizer &texts = Localizer::Current();
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Warning,
            texts.Get(QStringLiteral("pdf.copy.notAllowed.title")), texts.Get(QStringLiteral("pdf.copy.notAllowed")));
        co_return;
    }
    // Line feeds stay: they are this desktop's line ends.
    co_await m_document.Services().Dialogs().CopyTextAsync(tab->SelectedText());
}

QCoro::Task<> SearchController::SelectPageAsync()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        co_await tab->Selection().SelectPageAsync();
    }
}

} // namespace lumivelle::search
