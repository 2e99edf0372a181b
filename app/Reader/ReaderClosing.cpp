// Closing tabs, the tab menu and moving a tab to a window of its own.

#include "app/Editing/EditingController.h"
#include "app/Marks/NotesController.h"
#include "app/Panels/PanelsController.h"
#include "app/Printing/PrintingController.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Notes/TextDraft.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Versions/VersionsController.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFileInfo>

#include <algorithm>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::ui::commands::WhileAlive;
using reader::PdfTabViewModel;

// Watched, because a close awaits the user and the tabs may change meanwhile.
QList<QPointer<PdfTabViewModel>> Guarded(const QList<PdfTabViewModel *> &tabs)
{
    return {tabs.cbegin(), tabs.cend()};
}

// The open text editor when it lies on tab and holds more than blanks: typed text is a change of the tab
// that closing it would lose.
reader::TextDraft *TypedTextOn(const ReaderPageViewModel &reader, const PdfTabViewModel *tab)
{
    reader::TextDraft *draft = reader.Notes()->TextDraft();
    if (draft == nullptr || !draft->HasText() || draft->Page() == nullptr || &draft->Page()->Owner() != tab) {
        return nullptr;
    }
    return draft;
}

} // namespace

QCoro::Task<bool> ReaderPageViewModel::ConfirmCloseAsync(PdfTabViewModel *tab)
{
    if (!tab->IsModified() && TypedTextOn(*this, tab) == nullptr) {
        co_return true;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    SetSelectedDocument(tab);
    // The user's file is never touched: the choice is to keep the changes as a new file, to drop them or
    // to keep the tab.
    const Localizer &texts = Localizer::Current();
    const quorin::ui::services::DialogChoice choice
        = co_await Context().Dialogs().ChooseAsync(texts.Get(QStringLiteral("pdf.reader.unsaved.title")),
            texts.Format(QStringLiteral("pdf.reader.unsaved.message"), {QFileInfo(tab->Path()).fileName()}),
            texts.Get(QStringLiteral("pdf.reader.unsaved.save")),
            texts.Get(QStringLiteral("pdf.reader.unsaved.discard")), texts.Get(QStringLiteral("common.cancel")));
    if (!self || !guarded) {
        co_return false;
    }
    switch (choice) {
    case quorin::ui::services::DialogChoice::Primary:
        co_return co_await SaveWithTypedTextAsync(guarded);
    case quorin::ui::services::DialogChoice::Secondary:
        co_return true;
    case quorin::ui::services::DialogChoice::Cancel:
        break;
    }
    co_return false;
}

QCoro::Task<bool> ReaderPageViewModel::SaveWithTypedTextAsync(PdfTabViewModel *tab)
{
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    if (reader::TextDraft *typed = TypedTextOn(*this, tab)) {
        // The text goes into the document first; the change shows it in a new tab in the old one's place.
        const bool added = co_await m_notes->AddTextAsync(typed);
        if (!self || !added) {
            co_return false;
        }
    }
    co_return co_await m_editing->SaveAsAsync(IsOpen(guarded) ? guarded.data() : SelectedDocument());
}

QCoro::Task<> ReaderPageViewModel::CloseAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr || IsBusy() || !IsOpen(tab)) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const bool confirmed = co_await ConfirmCloseAsync(tab);
    if (!self || !confirmed) {
        co_return;
    }
    // The answer may have swapped the tab for a saved one, which is then the selected tab.
    PdfTabViewModel *closing = IsOpen(guarded) ? guarded.data() : SelectedDocument();
    if (closing == nullptr) {
        co_return;
    }
    DetachTab(closing);
    co_await DisposeTabAsync(closing);
}

QCoro::Task<> ReaderPageViewModel::DisposeTabAsync(PdfTabViewModel *tab)
{
    const std::shared_ptr<reader::EditHistory> history = tab->SharedHistory();
    // The tab stays the reader's child until its document is closed in the worker: a reader torn down
    // meanwhile takes it along while what its pages use still exists, and the tab is not deleted twice.
    const QPointer<PdfTabViewModel> disposing(tab);
    co_await tab->DisposeAsync();
    delete disposing.data();
    history->DeleteWorkingCopies();
}

QCoro::Task<> ReaderPageViewModel::CloseCurrentAsync()
{
    co_await CloseAsync(SelectedDocument());
}

QCoro::Task<> ReaderPageViewModel::CloseManyAsync(QList<PdfTabViewModel *> tabs)
{
    QPointer self(this);
    for (const QPointer<PdfTabViewModel> &tab : Guarded(tabs)) {
        const int before = Documents()->Count();
        co_await CloseAsync(tab);
        // A close that left the strip as it was was refused (or a change runs): stop there.
        if (!self || Documents()->Count() == before) {
            co_return;
        }
    }
}

QCoro::Task<> ReaderPageViewModel::CloseAllAsync()
{
    QList<PdfTabViewModel *> unpinned = Tabs();
    unpinned.removeIf([](const PdfTabViewModel *tab) { return tab->IsPinned(); });
    co_await CloseManyAsync(std::move(unpinned));
}

QCoro::Task<> ReaderPageViewModel::CloseOthersAsync(PdfTabViewModel *tab)
{
    QList<PdfTabViewModel *> others = Tabs();
    others.removeIf([tab](const PdfTabViewModel *other) { return other == tab || other->IsPinned(); });
    co_await CloseManyAsync(std::move(others));
}

QCoro::Task<> ReaderPageViewModel::CloseToTheRightAsync(PdfTabViewModel *tab)
{
    if (!IsOpen(tab)) {
        co_return;
    }
    QList<PdfTabViewModel *> right = Tabs().mid(Documents()->IndexOf(tab) + 1);
    right.removeIf([](const PdfTabViewModel *other) { return other->IsPinned(); });
    co_await CloseManyAsync(std::move(right));
}

QCoro::Task<bool> ReaderPageViewModel::CanCloseAsync()
{
    // A running change is let finish first, so that its file is whole and its tab shows it when the
    // question below is asked; one that takes longer than the limit is left to end on its own.
    if (!m_shared->Changes().IsIdle()) {
        try {
            (void)co_await WhileAlive(this, m_shared->Changes().Idle(ChangeWaitLimit));
        } catch (const quorin::core::OperationCanceledException &) {
            co_return true;
        }
    }
    QPointer self(this);
    for (const QPointer<PdfTabViewModel> &tab : Guarded(Tabs())) {
        if (!tab || (!tab->IsModified() && TypedTextOn(*this, tab) == nullptr)) {
            continue;
        }
        const bool confirmed = co_await ConfirmCloseAsync(tab);
        if (!self) {
            co_return true;
        }
        if (!confirmed) {
            co_return false;
        }
    }
    SaveSession();
    co_return true;
}

QCoro::Task<bool> ReaderPageViewModel::CloseWindowAsync()
{
    QPointer self(this);
    for (const QPointer<PdfTabViewModel> &tab : Guarded(Tabs())) {
        co_await CloseAsync(tab);
        if (!self) {
            co_return true;
        }
        if (IsOpen(tab)) {
            co_return false;
        }
    }
    co_return true;
}

void ReaderPageViewModel::TogglePin(PdfTabViewModel *tab)
{
    if (!IsOpen(tab)) {
        return;
    }
    tab->SetIsPinned(!tab->IsPinned());
    // Pinned tabs lead the strip: a pinned tab goes behind the others, an unpinned one right after them.
    const QList<PdfTabViewModel *> tabs = Tabs();
    const auto pinnedOthers = std::count_if(
        tabs.cbegin(), tabs.cend(), [tab](const PdfTabViewModel *other) { return other != tab && other->IsPinned(); });
    const int index = Documents()->IndexOf(tab);
    if (index != static_cast<int>(pinnedOthers)) {
        MoveTab(index, static_cast<int>(pinnedOthers));
    }
    SetSelectedDocument(tab);
    SaveSession();
}

QCoro::Task<> ReaderPageViewModel::CopyTabPathAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr) {
        co_return;
    }
    co_await Context().Dialogs().CopyTextAsync(tab->Path());
}

QCoro::Task<> ReaderPageViewModel::RevealTabAsync(PdfTabViewModel *tab)
{
    // A new or converted document lives in the application's temporary folder: nothing of the user's
    // to show there.
    if (tab == nullptr || IsAppFile(tab->Path())) {
        co_return;
    }
    co_await Context().Dialogs().RevealFileInSystemAsync(tab->Path());
}

void ReaderPageViewModel::ShowTabProperties(PdfTabViewModel *tab)
{
    if (tab == nullptr) {
        return;
    }
    SetSelectedDocument(tab);
    m_panels->SetShowProperties(true);
}

bool ReaderPageViewModel::canRevealTab(QObject *tab) const
{
    const auto *typed = qobject_cast<PdfTabViewModel *>(tab);
    return typed != nullptr && !IsAppFile(typed->Path());
}

bool ReaderPageViewModel::canOpenInNewWindow(QObject *tab) const
{
    const auto *typed = qobject_cast<PdfTabViewModel *>(tab);
    return !IsBusy() && (typed != nullptr || SelectedDocument() != nullptr);
}

void ReaderPageViewModel::OpenInNewWindow(PdfTabViewModel *tab)
{
    if (!canOpenInNewWindow(tab)) {
        return;
    }
    if (ReaderPageViewModel *secondary = MoveToNewReader(tab != nullptr ? tab : SelectedDocument())) {
        Q_EMIT NewWindowRequested(secondary);
    }
}

ReaderPageViewModel *ReaderPageViewModel::MoveToNewReader(PdfTabViewModel *tab)
{
    if (tab == nullptr || IsBusy() || !IsOpen(tab)) {
        return nullptr;
    }
    DetachTab(tab);
    auto *secondary = new ReaderPageViewModel(Context(), m_shared->Client(), m_printing->Services(), true, this);
    // One history for the run: its snapshots stay in one queue, and a failure to keep them is told once.
    secondary->m_versions->ShareVersionHistory(m_versions->VersionHistory());
    // The tab keeps its document, history, unsaved changes and view.
    secondary->AddTab(tab);
    secondary->SetSelectedDocument(tab);
    return secondary;
}

} // namespace lumivelle
