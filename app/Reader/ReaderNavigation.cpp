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
using reader::FitMode;
using reader::PdfTabViewModel;

namespace {

// A whole number as the user typed it: white space around it and a sign allowed, in the formatting
// culture or else in plain digits.
std::optional<int> ParsePageNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    int number = Localizer::Current().FormatCulture().toInt(trimmed, &ok);
    if (!ok) {
        number = trimmed.toInt(&ok);
    }
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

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

void ReaderPageViewModel::ZoomIn()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->ZoomIn();
    }
}

void ReaderPageViewModel::ZoomOut()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->ZoomOut();
    }
}

void ReaderPageViewModel::ActualSize()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->ApplyZoom(1.0, FitMode::None);
    }
}

void ReaderPageViewModel::FitWidth()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->Fit(FitMode::Width);
    }
}

void ReaderPageViewModel::FitPage()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->Fit(FitMode::Page);
    }
}

void ReaderPageViewModel::Rotate(int turns)
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->Rotate(turns);
    }
}

void ReaderPageViewModel::GoToPage(int number)
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->GoToPage(number);
    }
}

void ReaderPageViewModel::NextPage()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->GoToPage(tab->CurrentPage() + 1);
    }
}

void ReaderPageViewModel::PreviousPage()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->GoToPage(tab->CurrentPage() - 1);
    }
}

void ReaderPageViewModel::FirstPage()
{
    GoToPage(1);
}

void ReaderPageViewModel::LastPage()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->GoToPage(tab->PageCount());
    }
}

QCoro::Task<> ReaderPageViewModel::GoToPageAsync()
{
    QPointer<PdfTabViewModel> tab = SelectedDocument();
    if (!tab) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> answer
        = co_await Context().Dialogs().PromptAsync(texts.Get(QStringLiteral("pdf.cmd.goToPage")),
            texts.Format(QStringLiteral("pdf.goTo.message"), {tab->PageCount()}),
            texts.FormatCulture().toString(tab->CurrentPage()));
    if (!tab || !answer) {
        co_return;
    }
    if (const std::optional<int> number = ParsePageNumber(*answer)) {
        tab->GoToPage(*number);
    }
}

void ReaderPageViewModel::goToPageText(const QString &text)
{
    if (const std::optional<int> number = ParsePageNumber(text)) {
        GoToPage(*number);
    }
}

void ReaderPageViewModel::ShowBookmarks()
{
    SetShowOutlinePanel(true);
}

void ReaderPageViewModel::OpenBookmark(const QVariant &node)
{
    if (!node.canConvert<reader::OutlineNode>()) {
        return;
    }
    const auto bookmark = node.value<reader::OutlineNode>();
    if (bookmark.HasPage()) {
        GoToPage(bookmark.PageIndex() + 1);
    }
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

void ReaderPageViewModel::ToggleSinglePage()
{
    if (PdfTabViewModel *tab = SelectedDocument()) {
        tab->SetSinglePage(!tab->IsSinglePage());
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

RelayCommand *ReaderPageViewModel::ZoomInCommand() const
{
    return CommandAs<RelayCommand>("zoomInCommand");
}

RelayCommand *ReaderPageViewModel::ZoomOutCommand() const
{
    return CommandAs<RelayCommand>("zoomOutCommand");
}

RelayCommand *ReaderPageViewModel::ActualSizeCommand() const
{
    return CommandAs<RelayCommand>("actualSizeCommand");
}

RelayCommand *ReaderPageViewModel::FitWidthCommand() const
{
    return CommandAs<RelayCommand>("fitWidthCommand");
}

RelayCommand *ReaderPageViewModel::FitPageCommand() const
{
    return CommandAs<RelayCommand>("fitPageCommand");
}

RelayCommand *ReaderPageViewModel::RotateClockwiseCommand() const
{
    return CommandAs<RelayCommand>("rotateClockwiseCommand");
}

RelayCommand *ReaderPageViewModel::RotateCounterclockwiseCommand() const
{
    return CommandAs<RelayCommand>("rotateCounterclockwiseCommand");
}

RelayCommand *ReaderPageViewModel::NextPageCommand() const
{
    return CommandAs<RelayCommand>("nextPageCommand");
}

RelayCommand *ReaderPageViewModel::PreviousPageCommand() const
{
    return CommandAs<RelayCommand>("previousPageCommand");
}

RelayCommand *ReaderPageViewModel::FirstPageCommand() const
{
    return CommandAs<RelayCommand>("firstPageCommand");
}

RelayCommand *ReaderPageViewModel::LastPageCommand() const
{
    return CommandAs<RelayCommand>("lastPageCommand");
}

AsyncRelayCommand *ReaderPageViewModel::GoToPageCommand() const
{
    return CommandAs<AsyncRelayCommand>("goToPageCommand");
}

RelayCommand *ReaderPageViewModel::ShowBookmarksCommand() const
{
    return CommandAs<RelayCommand>("showBookmarksCommand");
}

RelayCommand *ReaderPageViewModel::OpenBookmarkCommand() const
{
    return CommandAs<RelayCommand>("openBookmarkCommand");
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

RelayCommand *ReaderPageViewModel::ToggleSinglePageCommand() const
{
    return CommandAs<RelayCommand>("toggleSinglePageCommand");
}

RelayCommand *ReaderPageViewModel::PresentCommand() const
{
    return CommandAs<RelayCommand>("presentCommand");
}

} // namespace lumivelle
