// The edit pipeline: changes through working copies, the tab swap, undo and redo.

#include "app/Editing/EditingController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/EditJournal.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "engine/PdfException.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"

#include <algorithm>

namespace lumivelle::editing {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfPagePlan;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::commands::WhileAlive;
using reader::EditHistory;
using reader::PdfTabViewModel;
using DocumentList = std::vector<std::shared_ptr<IRemotePdfDocument>>;

// Closes a tab that another one has taken the place of; its history lives on in the new tab.
QCoro::Task<> DisposeReplacedAsync(PdfTabViewModel *tab)
{
    tab->setParent(nullptr);
    const std::unique_ptr<PdfTabViewModel> owned(tab);
    co_await owned->DisposeAsync();
}

} // namespace

// The pipeline.

QCoro::Task<bool> EditingController::ApplyAsync(PdfTabViewModel *tab, reader::PlannedChange change, DocumentList extra)
{
    return ChangeAsync(tab, std::move(change.Plan), {}, std::move(extra), change.GoToPage, std::move(change.Select));
}

QCoro::Task<bool> EditingController::ChangeAsync(PdfTabViewModel *tab, std::vector<PdfPagePlan> plan,
    std::vector<quorin::pdfengine::PdfPageEdit> edits, DocumentList extra, std::optional<int> goToPage,
    std::optional<std::vector<int>> select, bool keepScroll)
{
    if (tab == nullptr || m_document.IsBusy() || !m_document.IsOpen(tab)) {
        co_await IRemotePdfDocument::DisposeAllAsync(std::move(extra));
        co_return false;
    }
    // The copy made meanwhile and the extra documents are cleaned up even when this controller went.
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const QString workingCopy = m_document.Services().WorkFolder().NewFilePath(QStringLiteral(".pdf"));
    std::optional<reader::DocumentContext::Change> running
        = m_document.TryBeginChange(Localizer::Current().Get(QStringLiteral("pdf.reader.working")));
    const std::shared_ptr<EditHistory> history = tab->SharedHistory();
    const std::optional<QString> password = tab->Document().Password();
    const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client = m_document.Client();
    bool pushed = false;
    bool changed = false;
    std::exception_ptr failure;
    try {
        DocumentList sources {tab->SharedDocument()};
        sources.insert(sources.end(), extra.cbegin(), extra.cend());
        const int planned = static_cast<int>(plan.size());
        // A reader closed meanwhile ends the change here: the copy is dropped below.
        co_await WhileAlive(this,
            quorin::core::filesystem::AtomicFileWriter::WriteAsync(workingCopy,
                [client, sources, plan = std::move(plan), edits = std::move(edits)](
                    QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                    (void)co_await client->ComposeAsync(sources, plan, edits, &output, stop);
                },
                false, {}));
        // An encrypted document's password opens its working copies as well (where it is not needed).
        std::shared_ptr<IRemotePdfDocument> opened = co_await client->OpenAsync(workingCopy, password);
        if (opened->PageCount() != planned) {
            co_await opened->DisposeAsync();
            throw reader::EditFailures::VerifyFailed();
        }
        if (!self || !guarded || !m_document.IsOpen(guarded)) {
            // The tab went while the copy was made: nothing to show it in.
            co_await opened->DisposeAsync();
            EditHistory::Delete(workingCopy);
            co_await IRemotePdfDocument::DisposeAllAsync(std::move(extra));
            co_return false;
        }
        history->Push(workingCopy);
        pushed = true;
        // The change is a version of the file the user works on (none for the application's own files).
        m_services.Snapshot(guarded->Path(), workingCopy, false);
        const int page = goToPage.value_or(std::min(guarded->CurrentPage(), planned));
        changed = co_await ReplaceAsync(guarded, std::move(opened), page, nullptr, keepScroll);
        if (!changed) {
            history->DiscardLast();
        } else if (self && select) {
            SetSelectedPages(*select);
            Q_EMIT SelectionRestoreRequested(SelectedPagesList());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        history->DropFailed(pushed, workingCopy);
    }
    co_await IRemotePdfDocument::DisposeAllAsync(std::move(extra));
    if (!self) {
        co_return false;
    }
    running.reset();
    if (failure) {
        ReportError(Localizer::Current().Get(QStringLiteral("pdf.edit.failed")),
            reader::EditFailures::MessageOrRethrow(failure));
        RaiseEditState();
    }
    co_return changed;
}

PdfTabViewModel *EditingController::CreateTab(
    std::shared_ptr<IRemotePdfDocument> document, std::optional<QString> path, std::shared_ptr<EditHistory> history)
{
    if (!history) {
        // Every change of the new history is recorded in this run's work folder, for a later run to give
        // back should this one crash.
        history = std::make_shared<EditHistory>(document->Path(), document->Info().IsEncrypted);
        history->SetJournal(
            std::make_unique<reader::EditJournal>(m_document.Services().WorkFolder().Path(), m_document.Logger()));
    }
    return new PdfTabViewModel(
        std::move(document),
        [self = QPointer(this)](const QString &title, const QString &detail) {
            if (self) {
                self->ReportError(title, detail);
            }
        },
        std::move(path), std::move(history));
}

QCoro::Task<> EditingController::SwapTabAsync(PdfTabViewModel *old, PdfTabViewModel *tab)
{
    reader::TabListModel &tabs = *m_document.Tabs();
    const int index = tabs.IndexOf(old);
    m_services.Replacing(*old, *tab);
    tab->setParent(old->parent());
    tabs.Insert(index, tab);
    m_document.SelectTab(tab);
    tabs.RemoveAt(index + 1);
    m_services.SaveSession();
    // The new document is shown: a failure to close the old one in the worker must not undo the change.
    // The logger is held here because the controller may be gone when the close ends.
    const std::shared_ptr<quorin::core::ILogger> logger = m_document.Logger();
    try {
        co_await DisposeReplacedAsync(old);
    } catch (const std::exception &error) {
        logger->Warning(error, u"Could not close the replaced document");
    }
}

QCoro::Task<bool> EditingController::ReplaceAsync(PdfTabViewModel *old, std::shared_ptr<IRemotePdfDocument> document,
    int page, std::shared_ptr<EditHistory> history, bool keepScroll)
{
    if (!m_document.IsOpen(old)) {
        co_await document->DisposeAsync();
        co_return false;
    }
    PdfTabViewModel *tab = CreateTab(std::move(document), old->Path(), history ? history : old->SharedHistory());
    tab->CopyViewFrom(*old, page);
    if (keepScroll) {
        tab->KeepScroll(old->ScrollOffset());
    }
    QPointer self(this);
    co_await SwapTabAsync(old, tab);
    if (self) {
        RaiseEditState();
    }
    co_return true;
}

QCoro::Task<bool> EditingController::SaveMarksAsync(
    std::vector<quorin::pdfengine::PdfPageEdit> edits, int pageIndex, std::optional<QString> selectId)
{
    return m_services.SaveMarks(std::move(edits), pageIndex, std::move(selectId));
}

QCoro::Task<> EditingController::StepAsync(bool undo)
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr || m_document.IsBusy() || !(undo ? tab->History().CanUndo() : tab->History().CanRedo())) {
        co_return;
    }
    // Not WhileAlive: the history goes back to the entry the tab shows even when this controller went.
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const std::shared_ptr<EditHistory> history = tab->SharedHistory();
    const QString path = undo ? history->Undo() : history->Redo();
    std::optional<reader::DocumentContext::Change> running
        = m_document.TryBeginChange(Localizer::Current().Get(QStringLiteral("pdf.reader.working")));
    std::exception_ptr failure;
    bool shown = false;
    try {
        // The opened file of a protected document needs its password again; working copies ignore it.
        std::shared_ptr<IRemotePdfDocument> opened
            = co_await m_document.Client()->OpenAsync(path, tab->Document().Password());
        if (self && guarded) {
            const int page = std::min(opened->PageCount(), guarded->CurrentPage());
            shown = co_await ReplaceAsync(guarded, std::move(opened), page, nullptr, false);
        } else {
            co_await opened->DisposeAsync();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) {
        // The tab still shows the entry it showed before: the history goes back there.
        (void)(undo ? history->Redo() : history->Undo());
    }
    if (!self) {
        co_return;
    }
    running.reset();
    RaiseEditState();
    if (failure) {
        ReportError(Localizer::Current().Get(QStringLiteral("pdf.edit.failed")),
            reader::EditFailures::MessageOrRethrow(failure));
    }
}

} // namespace lumivelle::editing
