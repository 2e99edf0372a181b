// Closing tabs, the tab menu and moving a tab to a window of its own.

#include "app/Tabs/TabsController.h"

#include "app/Editing/EditingController.h"
#include "app/Marks/NotesController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Notes/TextDraft.h"
#include "app/Reader/PdfPageViewModel.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "platform/core/Errors.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFileInfo>

#include <algorithm>

namespace lumivelle::tabs {

namespace {

using quorin::localization::Localizer;
using quorin::ui::commands::WhileAlive;
using reader::PdfTabViewModel;

// Watched, because a close awaits the user and the tabs may change meanwhile.
QList<QPointer<PdfTabViewModel>> Guarded(const QList<PdfTabViewModel *> &tabs)
{
    return {tabs.cbegin(), tabs.cend()};
}

} // namespace

reader::TextDraft *TabsController::TypedTextOn(const PdfTabViewModel *tab) const
{
    reader::TextDraft *draft = m_services.Notes.TextDraft();
    if (draft == nullptr || !draft->HasText() || draft->Page() == nullptr || &draft->Page()->Owner() != tab) {
        return nullptr;
    }
    return draft;
}

QCoro::Task<bool> TabsController::ConfirmCloseAsync(PdfTabViewModel *tab)
{
    if (!tab->IsModified() && TypedTextOn(tab) == nullptr) {
        co_return true;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    m_document.SelectTab(tab);
    // The user's file is never touched: the choice is to keep the changes as a new file, to drop them or
    // to keep the tab.
    const Localizer &texts = Localizer::Current();
    const quorin::ui::services::DialogChoice choice = co_await WhileAlive(this,
        m_document.Services().Dialogs().ChooseAsync(texts.Get(QStringLiteral("pdf.reader.unsaved.title")),
            texts.Format(QStringLiteral("pdf.reader.unsaved.message"), {QFileInfo(tab->Path()).fileName()}),
            texts.Get(QStringLiteral("pdf.reader.unsaved.save")),
            texts.Get(QStringLiteral("pdf.reader.unsaved.discard")), texts.Get(QStringLiteral("common.cancel"))));
    if (!guarded) {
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

QCoro::Task<bool> TabsController::SaveWithTypedTextAsync(PdfTabViewModel *tab)
{
    QPointer<PdfTabViewModel> guarded(tab);
    if (reader::TextDraft *typed = TypedTextOn(tab)) {
        // The text goes into the document first; the change shows it in a new tab in the old one's place.
        const bool added = co_await WhileAlive(this, m_services.Notes.AddTextAsync(typed));
        if (!added) {
            co_return false;
        }
    }
    co_return co_await m_services.Editing.SaveAsAsync(
        m_document.IsOpen(guarded) ? guarded.data() : m_document.SelectedTab());
}

QCoro::Task<> TabsController::CloseAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr || m_document.IsBusy() || !m_document.IsOpen(tab)) {
        co_return;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const bool confirmed = co_await WhileAlive(this, ConfirmCloseAsync(tab));
    if (!confirmed) {
        co_return;
    }
    // The answer may have swapped the tab for a saved one, which is then the selected tab.
    PdfTabViewModel *closing = m_document.IsOpen(guarded) ? guarded.data() : m_document.SelectedTab();
    if (closing == nullptr) {
        co_return;
    }
    DetachTab(closing);
    co_await DisposeTabAsync(closing);
}

QCoro::Task<> TabsController::DisposeTabAsync(PdfTabViewModel *tab)
{
    const std::shared_ptr<reader::EditHistory> history = tab->SharedHistory();
    // The tab stays the reader's child until its document is closed in the worker: a reader torn down
    // meanwhile takes it along while what its pages use still exists, and the tab is not deleted twice.
    const QPointer<PdfTabViewModel> disposing(tab);
    co_await tab->DisposeAsync();
    delete disposing.data();
    history->DeleteWorkingCopies();
}

QCoro::Task<> TabsController::CloseCurrentAsync()
{
    co_await CloseAsync(m_document.SelectedTab());
}

QCoro::Task<> TabsController::CloseManyAsync(QList<PdfTabViewModel *> tabs)
{
    for (const QPointer<PdfTabViewModel> &tab : Guarded(tabs)) {
        const int before = m_document.Tabs()->Count();
        co_await WhileAlive(this, CloseAsync(tab));
        // A close that left the strip as it was was refused (or a change runs): stop there.
        if (m_document.Tabs()->Count() == before) {
            co_return;
        }
    }
}

QCoro::Task<> TabsController::CloseAllAsync()
{
    QList<PdfTabViewModel *> unpinned = Tabs();
    unpinned.removeIf([](const PdfTabViewModel *tab) { return tab->IsPinned(); });
    co_await CloseManyAsync(std::move(unpinned));
}

QCoro::Task<> TabsController::CloseOthersAsync(PdfTabViewModel *tab)
{
    QList<PdfTabViewModel *> others = Tabs();
    others.removeIf([tab](const PdfTabViewModel *other) { return other == tab || other->IsPinned(); });
    co_await CloseManyAsync(std::move(others));
}

QCoro::Task<> TabsController::CloseToTheRightAsync(PdfTabViewModel *tab)
{
    if (!m_document.IsOpen(tab)) {
        co_return;
    }
    QList<PdfTabViewModel *> right = Tabs().mid(m_document.Tabs()->IndexOf(tab) + 1);
    right.removeIf([](const PdfTabViewModel *other) { return other->IsPinned(); });
    co_await CloseManyAsync(std::move(right));
}

QCoro::Task<bool> TabsController::CanCloseAsync()
{
    try {
        co_return co_await WhileAlive(this, AskBeforeQuittingAsync());
    } catch (const quorin::core::OperationCanceledException &) {
        // The reader went meanwhile: nothing of it is left to keep the window open for.
        co_return true;
    }
}

QCoro::Task<bool> TabsController::AskBeforeQuittingAsync()
{
    // A running change is let finish first, so that its file is whole and its tab shows it when the
    // question below is asked; one that takes longer than the limit is left to end on its own.
    if (!m_document.Changes().IsIdle()) {
        (void)co_await WhileAlive(this, m_document.Changes().Idle(ChangeWaitLimit));
    }
    for (const QPointer<PdfTabViewModel> &tab : Guarded(Tabs())) {
        if (!tab || (!tab->IsModified() && TypedTextOn(tab) == nullptr)) {
            continue;
        }
        if (!co_await WhileAlive(this, ConfirmCloseAsync(tab))) {
            co_return false;
        }
    }
    SaveSession();
    co_return true;
}

QCoro::Task<bool> TabsController::CloseWindowAsync()
{
    try {
        co_return co_await WhileAlive(this, CloseEveryTabAsync());
    } catch (const quorin::core::OperationCanceledException &) {
        co_return true;
    }
}

QCoro::Task<bool> TabsController::CloseEveryTabAsync()
{
    for (const QPointer<PdfTabViewModel> &tab : Guarded(Tabs())) {
        co_await WhileAlive(this, CloseAsync(tab));
        if (m_document.IsOpen(tab)) {
            co_return false;
        }
    }
    co_return true;
}

void TabsController::TogglePin(PdfTabViewModel *tab)
{
    if (!m_document.IsOpen(tab)) {
        return;
    }
    tab->SetIsPinned(!tab->IsPinned());
    // Pinned tabs lead the strip: a pinned tab goes behind the others, an unpinned one right after them.
    const QList<PdfTabViewModel *> tabs = Tabs();
    const auto pinnedOthers = std::count_if(
        tabs.cbegin(), tabs.cend(), [tab](const PdfTabViewModel *other) { return other != tab && other->IsPinned(); });
    const int index = m_document.Tabs()->IndexOf(tab);
    if (index != static_cast<int>(pinnedOthers)) {
        MoveTab(index, static_cast<int>(pinnedOthers));
    }
    m_document.SelectTab(tab);
    SaveSession();
}

QCoro::Task<> TabsController::CopyTabPathAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr) {
        co_return;
    }
    co_await m_document.Services().Dialogs().CopyTextAsync(tab->Path());
}

QCoro::Task<> TabsController::RevealTabAsync(PdfTabViewModel *tab)
{
    // A new or converted document lives in the application's temporary folder: nothing of the user's
    // to show there.
    if (tab == nullptr || m_document.IsAppFile(tab->Path())) {
        co_return;
    }
    co_await m_document.Services().Dialogs().RevealFileInSystemAsync(tab->Path());
}

void TabsController::ShowTabProperties(PdfTabViewModel *tab)
{
    if (tab == nullptr) {
        return;
    }
    m_document.SelectTab(tab);
    m_services.ShowProperties();
}

bool TabsController::canRevealTab(QObject *tab) const
{
    const auto *typed = qobject_cast<PdfTabViewModel *>(tab);
    return typed != nullptr && !m_document.IsAppFile(typed->Path());
}

bool TabsController::canOpenInNewWindow(QObject *tab) const
{
    const auto *typed = qobject_cast<PdfTabViewModel *>(tab);
    return !m_document.IsBusy() && (typed != nullptr || m_document.SelectedTab() != nullptr);
}

void TabsController::OpenInNewWindow(PdfTabViewModel *tab)
{
    if (canOpenInNewWindow(tab)) {
        (void)m_services.MoveToNewWindow(tab != nullptr ? tab : m_document.SelectedTab());
    }
}

} // namespace lumivelle::tabs
