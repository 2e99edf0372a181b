// Giving back the unsaved changes of a run that crashed.

#include "app/Editing/EditingController.h"
#include "app/Reader/CrashRecovery.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/UnsavedDocument.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::services::DialogChoice;
using reader::EditHistory;
using reader::PdfTabViewModel;

} // namespace

// Asks about one document at a time and waits for each answer, and for a chosen restore to finish,
// before the next question.
QCoro::Task<> ReaderPageViewModel::OfferUnsavedChangesAsync()
{
    // The page can be destroyed while a dialog or a restore is awaited, so this pointer is tested
    // after each wait before a member is used again.
    QPointer self(this);
    // Folders with documents left undecided are let go when this ends; the next start offers them again.
    auto recovery = std::make_shared<reader::CrashRecovery>(Context().TakeEndedWork(), m_shared->Logger());
    // Copied: settling a document changes the list.
    const std::vector<reader::UnsavedDocument> documents = recovery->Documents();
    if (!documents.empty()) {
        m_shared->Logger()->Information(
            u"Unsaved changes of runs that crashed, to offer back: {Count}", static_cast<int>(documents.size()));
    }
    for (const reader::UnsavedDocument &document : documents) {
        const Localizer &texts = Localizer::Current();
        const DialogChoice choice
            = co_await Context().Dialogs().ChooseAsync(texts.Get(QStringLiteral("pdf.recovery.title")),
                texts.Format(QStringLiteral("pdf.recovery.message"), {document.FileName(), document.Path()}),
                texts.Get(QStringLiteral("pdf.recovery.restore")), texts.Get(QStringLiteral("pdf.recovery.discard")),
                texts.Get(QStringLiteral("pdf.recovery.later")));
        if (!self) {
            co_return;
        }
        // Any other answer matches neither branch, so the document stays unsettled and is offered
        // again at the next start.
        if (choice == DialogChoice::Primary) {
            (void)co_await RestoreUnsavedAsync(recovery, document);
            if (!self) {
                co_return;
            }
        } else if (choice == DialogChoice::Secondary) {
            recovery->Settle(document);
        }
    }
}

// Takes its arguments by value so that the coroutine keeps the recovery and the record alive
// across its waits. Returns true only when the restored document is shown in a tab.
QCoro::Task<bool> ReaderPageViewModel::RestoreUnsavedAsync(
    std::shared_ptr<reader::CrashRecovery> recovery, reader::UnsavedDocument document)
{
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    const QString failedTitle = texts.Format(QStringLiteral("pdf.recovery.failed"), {document.FileName()});
    SetBusyText(texts.Get(QStringLiteral("pdf.recovery.working")));
    SetIsBusy(true);
    // Ends the busy state on every way out, early returns and exceptions included, but only if the
    // page still exists.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    std::shared_ptr<EditHistory> history;
    try {
        history = recovery->TakeOver(document, Context().WorkFolder().Path());
    } catch (const quorin::core::Exception &error) {
        // Returns without settling the document, so a failed takeover doesn't lose the changes.
        ReportError(failedTitle, error.Message());
        co_return false;
    }
    // The user's file first: opening it asks for the password a protected document needs, and a tab that
    // shows it unchanged (one the workspace brought back) takes the changes in its place.
    QPointer<PdfTabViewModel> base;
    // A document that was never a file of the user, or whose file is gone, leaves base null: it is
    // opened without a password and gets a tab of its own.
    if (!document.Record.IsNew && QFileInfo(document.Record.Original).isFile()) {
        base = co_await OpenPathAsync(document.Record.Original, std::nullopt, true);
        if (!self) {
            co_return false;
        }
    }
    std::exception_ptr failure;
    bool shown = false;
    try {
        // The working copy is opened with the password that opened the user's file, so there is no
        // second prompt here.
        const std::optional<QString> password = base ? base->Document().Password() : std::nullopt;
        std::shared_ptr<IRemotePdfDocument> opened
            = co_await m_shared->Client()->OpenAsync(history->Current(), password);
        // With the page gone no tab will take over the opened document, so it is disposed of here.
        if (!self) {
            co_await opened->DisposeAsync();
            co_return false;
        }
        shown = co_await ShowRestoredAsync(base, std::move(opened), history);
    } catch (...) {
        // Kept for later because the working copies have to be deleted first, even when the page
        // is gone, and MessageOrRethrow may throw again.
        failure = std::current_exception();
    }
    if (!shown) {
        // This run's links go; the earlier run's files stay for the next start.
        history->DeleteWorkingCopies();
    }
    if (!self) {
        co_return shown;
    }
    if (failure) {
        ReportError(failedTitle, reader::EditFailures::MessageOrRethrow(failure));
    }
    if (shown) {
        // Settled only once the changes are on screen; until then the record has to survive.
        recovery->Settle(document);
        if (SelectedDocument()) {
            SelectedDocument()->SetIsNew(document.Record.IsNew);
        }
        ShowThisPage();
    }
    m_editing->RaiseEditState();
    co_return shown;
}

QCoro::Task<bool> ReaderPageViewModel::ShowRestoredAsync(
    QPointer<PdfTabViewModel> base, std::shared_ptr<IRemotePdfDocument> document, std::shared_ptr<EditHistory> history)
{
    // Checked after the waits, since the tab may have been closed or edited meanwhile. A modified
    // tab keeps its edits, and the restored document opens in a new tab instead.
    if (base && IsOpen(base) && !base->IsModified()) {
        // Keeps the reading position within the restored document: at page 12 with only 9 pages
        // left, 9 is passed.
        const int page = std::min(document->PageCount(), base->CurrentPage());
        co_return co_await m_editing->ReplaceAsync(base, std::move(document), page, std::move(history), false);
    }
    PdfTabViewModel *tab = m_editing->CreateTab(std::move(document), history->Original(), history);
    AddTab(tab);
    SetSelectedDocument(tab);
    co_return true;
}

} // namespace lumivelle
