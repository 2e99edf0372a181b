/*
 * Turns menu commands, shortcuts, typed page numbers and bookmarks into calls on the selected tab.
 * The controller keeps no zoom, page or layout state: each action looks the tab up when it runs,
 * so a tab switch needs no handling here. Page numbers are 1-based throughout, and every page move
 * ends in the tab's own GoToPage. Typed text passes through one parser first, whether it comes
 * from the page-number box or from the prompt, which is the one action that waits for an answer.
 */
#include "app/Navigation/NavigationController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/FitMode.h"
#include "app/Reader/Outline/OutlineNode.h"
#include "app/Reader/PdfTabViewModel.h"
#include "platform/localization/Localizer.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QPointer>

#include <optional>

namespace lumivelle::navigation {

namespace {

using quorin::localization::Localizer;
using quorin::ui::commands::Async;
using quorin::ui::commands::Plain;
using quorin::ui::commands::WithParameter;
using reader::FitMode;
using reader::PdfTabViewModel;

// A whole number as the user typed it: white space around it and a sign allowed, in the formatting
// culture or else in plain digits.
std::optional<int> ParsePageNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    int number = Localizer::Current().FormatCulture().toInt(trimmed, &ok);
    // The culture goes first so that its own digit grouping is understood. The second attempt
    // overwrites ok, so either reading is enough. " 12 " gives 12 and "-3" gives -3, since range
    // is not judged here; empty text, "abc" or a number too large for an int fails both and gives
    // no value.
    if (!ok) {
        number = trimmed.toInt(&ok);
    }
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

// No command here sets an enabling condition, so each can also run without a tab, and the null
// check in its method makes that a no-op.
NavigationController::NavigationController(reader::DocumentContext &document, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
{
    // Most layouts reach "+" only with Shift; "=" is the same key without it, so zoom also takes "Ctrl+="
    // and rotation "Ctrl+Shift+=".
    Declare({
        {"zoomInCommand", "pdf.zoomIn", "pdf.cmd.zoomIn", "Ctrl++", "Ctrl+=", {}, Plain([this] { ZoomIn(); })},
        {"zoomOutCommand", "pdf.zoomOut", "pdf.cmd.zoomOut", "Ctrl+-", nullptr, {}, Plain([this] { ZoomOut(); })},
        {"actualSizeCommand", "pdf.actualSize", "pdf.cmd.actualSize", "Ctrl+1", nullptr, {},
            Plain([this] { ActualSize(); })},
        {"fitWidthCommand", "pdf.fitWidth", "pdf.cmd.fitWidth", "Ctrl+2", nullptr, {}, Plain([this] { FitWidth(); })},
        {"fitPageCommand", "pdf.fitPage", "pdf.cmd.fitPage", "Ctrl+0", nullptr, {}, Plain([this] { FitPage(); })},
        {"rotateClockwiseCommand", "pdf.rotate", "pdf.cmd.rotate", "Ctrl+Shift++", "Ctrl+Shift+=", {},
            Plain([this] { Rotate(1); })},
        {"rotateCounterclockwiseCommand", "pdf.rotateBack", "pdf.cmd.rotateBack", "Ctrl+Shift+-", nullptr, {},
            Plain([this] { Rotate(-1); })},
        {"goToPageCommand", "pdf.goToPage", "pdf.cmd.goToPage", "Ctrl+G", nullptr, {},
            Async([this] { return GoToPageAsync(); })},
        {"firstPageCommand", "pdf.firstPage", "pdf.cmd.firstPage", "Ctrl+Home", nullptr, {},
            Plain([this] { FirstPage(); })},
        {"lastPageCommand", "pdf.lastPage", "pdf.cmd.lastPage", "Ctrl+End", nullptr, {}, Plain([this] { LastPage(); })},
        {"toggleSinglePageCommand", "pdf.singlePage", "pdf.cmd.singlePage", nullptr, nullptr, {},
            Plain([this] { ToggleSinglePage(); })},
        {"nextPageCommand", "pdf.nextPage", "pdf.cmd.nextPage", nullptr, nullptr, {}, Plain([this] { NextPage(); })},
        {"previousPageCommand", "pdf.previousPage", "pdf.cmd.previousPage", nullptr, nullptr, {},
            Plain([this] { PreviousPage(); })},
        {"openBookmarkCommand", nullptr, nullptr, nullptr, nullptr, {},
            WithParameter([this](const QVariant &node) { OpenBookmark(node); })},
    });
}

void NavigationController::ZoomIn()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->ZoomIn();
    }
}

void NavigationController::ZoomOut()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->ZoomOut();
    }
}

// Zoom 1.0 shows a 72-point inch as 96 DIP, so a page 612 points wide takes 816.
void NavigationController::ActualSize()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->ApplyZoom(1.0, FitMode::None);
    }
}

void NavigationController::FitWidth()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->Fit(FitMode::Width);
    }
}

void NavigationController::FitPage()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->Fit(FitMode::Page);
    }
}

void NavigationController::Rotate(int turns)
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->Rotate(turns);
    }
}

void NavigationController::GoToPage(int number)
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->GoToPage(number);
    }
}

// No bound is checked here: on page 10 of 10 this passes 11 and relies on the tab's GoToPage to
// deal with it, as PreviousPage does when it passes 0 from page 1.
void NavigationController::NextPage()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->GoToPage(tab->CurrentPage() + 1);
    }
}

void NavigationController::PreviousPage()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->GoToPage(tab->CurrentPage() - 1);
    }
}

void NavigationController::FirstPage()
{
    GoToPage(1);
}

void NavigationController::LastPage()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->GoToPage(tab->PageCount());
    }
}

QCoro::Task<> NavigationController::GoToPageAsync()
{
    // The tab may be closed while the prompt is open, so it is held weakly and tested again after
    // the wait.
    QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    if (!tab) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    // The prompt starts with the current page written in the formatting culture, the same one
    // ParsePageNumber tries first, so an unchanged answer reads back as the same page.
    const std::optional<QString> answer
        = co_await m_document.Services().Dialogs().PromptAsync(texts.Get(QStringLiteral("pdf.cmd.goToPage")),
            texts.Format(QStringLiteral("pdf.goTo.message"), {tab->PageCount()}),
            texts.FormatCulture().toString(tab->CurrentPage()));
    if (!tab || !answer) {
        co_return;
    }
    // The move goes to the tab that was selected when the prompt opened, even if another one has
    // been selected since; calling this class's GoToPage would pick the newer one.
    if (const std::optional<int> number = ParsePageNumber(*answer)) {
        tab->GoToPage(*number);
    }
}

void NavigationController::goToPageText(const QString &text)
{
    if (const std::optional<int> number = ParsePageNumber(text)) {
        GoToPage(*number);
    }
}

void NavigationController::OpenBookmark(const QVariant &node)
{
    // An empty variant, such as the bookmark tree gives for an invalid index, stops here; value()
    // would otherwise hand back a default-constructed node.
    if (!node.canConvert<reader::OutlineNode>()) {
        return;
    }
    const auto bookmark = node.value<reader::OutlineNode>();
    if (bookmark.HasPage()) {
        // PageIndex counts from 0 and GoToPage from 1, so index 4 opens page 5.
        GoToPage(bookmark.PageIndex() + 1);
    }
}

void NavigationController::ToggleSinglePage()
{
    if (PdfTabViewModel *tab = m_document.SelectedTab()) {
        tab->SetSinglePage(!tab->IsSinglePage());
    }
}

} // namespace lumivelle::navigation
