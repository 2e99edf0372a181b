// Navigation, zoom, the side panel, search, copy and presentation of the reader page.

#include "app/Marks/NotesController.h"
#include "app/Reader/Outline/OutlineNode.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/Search/TabSearch.h"
#include "app/Reader/Search/TextSelection.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QPointer>

namespace lumivelle {

using quorin::localization::Localizer;
using reader::PdfTabViewModel;

void ReaderPageViewModel::SetShowOutlinePanel(bool value)
{
    if (m_showOutlinePanel == value) {
        return;
    }
    m_showOutlinePanel = value;
    Q_EMIT ShowOutlinePanelChanged();
    if (!value) {
        return;
    }
    m_notes->SetShowCommentsPanel(false);
    SetShowThumbnails(true);
    if (PdfTabViewModel *tab = SelectedDocument()) {
        quorin::ui::StartAndReport(tab->LoadOutlineAsync(), QStringLiteral("loading the bookmarks"));
    }
}

bool ReaderPageViewModel::ShowThumbnailsPanel() const
{
    return !m_showOutlinePanel && !m_notes->ShowCommentsPanel();
}

void ReaderPageViewModel::SetShowThumbnailsPanel(bool value)
{
    if (value) {
        SetShowOutlinePanel(false);
        m_notes->SetShowCommentsPanel(false);
    }
}

void ReaderPageViewModel::SetSearchText(const QString &value)
{
    if (m_searchText == value) {
        return;
    }
    m_searchText = value;
    Q_EMIT SearchTextChanged();
}

void ReaderPageViewModel::SetMatchCase(bool value)
{
    if (m_matchCase == value) {
        return;
    }
    m_matchCase = value;
    Q_EMIT MatchCaseChanged();
    PdfTabViewModel *tab = SelectedDocument();
    if (tab != nullptr && !tab->LastQuery().isEmpty()) {
        quorin::ui::StartAndReport(
            tab->Search().SearchAsync(m_searchText.trimmed(), m_matchCase), QStringLiteral("searching again"));
    }
}

void ReaderPageViewModel::OnSelectedForNavigation()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr) {
        return;
    }
    SetSearchText(tab->LastQuery());
    // Loaded once per tab, so that the side panel knows at once whether the document has bookmarks; at
    // start-up only after the first page, which the worker would otherwise serve after the bookmarks.
    quorin::ui::hosting::FirstScreen::AfterShown(QStringLiteral("loading the bookmarks"), [tab = QPointer(tab)] {
        if (tab) {
            quorin::ui::StartAndReport(tab->LoadOutlineAsync(), QStringLiteral("loading the bookmarks"));
        }
    });
}

void ReaderPageViewModel::ShowBookmarks()
{
    SetShowOutlinePanel(true);
}

void ReaderPageViewModel::FocusSearch()
{
    Q_EMIT searchFocusRequested();
}

QCoro::Task<> ReaderPageViewModel::SearchAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr) {
        co_return;
    }
    if (tab->LastQuery() == m_searchText && tab->HasSearchResults()) {
        tab->Search().NextHit();
        co_return;
    }
    co_await tab->Search().SearchAsync(m_searchText.trimmed(), m_matchCase);
}

QCoro::Task<> ReaderPageViewModel::FindNextAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr) {
        co_return;
    }
    const QString query = m_searchText.trimmed();
    if (tab->LastQuery() == query) {
        tab->Search().NextHit();
        co_return;
    }
    co_await tab->Search().SearchAsync(query, m_matchCase);
}

void ReaderPageViewModel::FindPrevious()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->Search().PreviousHit();
    }
}

void ReaderPageViewModel::ClearSearch()
{
    SetSearchText(QString());
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->Search().ClearSearch();
    }
}

QCoro::Task<> ReaderPageViewModel::CopyAsync()
{
    const PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || tab->SelectedText().isEmpty()) {
        co_return;
    }
    if (!tab->Info().CanCopy) {
        const Localizer &texts = Localizer::Current();
        Context().Shell()->Notify(quorin::ui::shell::NotificationSeverity::Warning,
            texts.Get(QStringLiteral("pdf.copy.notAllowed.title")), texts.Get(QStringLiteral("pdf.copy.notAllowed")));
        co_return;
    }
    // Line feeds stay: they are this desktop's line ends.
    co_await Context().Dialogs().CopyTextAsync(tab->SelectedText());
}

QCoro::Task<> ReaderPageViewModel::SelectPageAsync()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        co_await tab->Selection().SelectPageAsync();
    }
}

void ReaderPageViewModel::Present()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        Q_EMIT presentationRequested(tab);
    }
}

// The commands' properties.

namespace {

using quorin::ui::AsyncRelayCommand;
using quorin::ui::RelayCommand;

} // namespace

RelayCommand *ReaderPageViewModel::ShowBookmarksCommand() const
{
    return CommandAs<RelayCommand>("showBookmarksCommand");
}

AsyncRelayCommand *ReaderPageViewModel::SearchCommand() const
{
    return CommandAs<AsyncRelayCommand>("searchCommand");
}

AsyncRelayCommand *ReaderPageViewModel::FindNextCommand() const
{
    return CommandAs<AsyncRelayCommand>("findNextCommand");
}

RelayCommand *ReaderPageViewModel::FindPreviousCommand() const
{
    return CommandAs<RelayCommand>("findPreviousCommand");
}

RelayCommand *ReaderPageViewModel::ClearSearchCommand() const
{
    return CommandAs<RelayCommand>("clearSearchCommand");
}

AsyncRelayCommand *ReaderPageViewModel::CopyCommand() const
{
    return CommandAs<AsyncRelayCommand>("copyCommand");
}

AsyncRelayCommand *ReaderPageViewModel::SelectPageCommand() const
{
    return CommandAs<AsyncRelayCommand>("selectPageCommand");
}

RelayCommand *ReaderPageViewModel::PresentCommand() const
{
    return CommandAs<RelayCommand>("presentCommand");
}

} // namespace lumivelle
