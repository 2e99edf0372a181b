// Giving back the unsaved changes of a run that crashed.

#include "app/Tabs/TabsController.h"

#include "app/Editing/EditingController.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Tabs/CrashRecovery.h"
#include "app/Tabs/UnsavedDocument.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QFileInfo>

#include <algorithm>

namespace lumivelle::tabs {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::commands::WhileAlive;
using quorin::ui::services::DialogChoice;
using reader::EditHistory;
using reader::PdfTabViewModel;

} // namespace

QCoro::Task<> TabsController::OfferUnsavedChangesAsync()
{
    quorin::ui::hosting::QuorinContext &context = m_document.Services();
    // Folders with documents left undecided are let go when this ends; the next start offers them again.
    auto recovery = std::make_shared<reader::CrashRecovery>(context.TakeEndedWork(), m_document.Logger());
    // Copied: settling a document changes the list.
    const std::vector<reader::UnsavedDocument> documents = recovery->Documents();
    if (!documents.empty()) {
        m_document.Logger()->Information(
            u"Unsaved changes of runs that crashed, to offer back: {Count}", static_cast<int>(documents.size()));
    }
    for (const reader::UnsavedDocument &document : documents) {
        const Localizer &texts = Localizer::Current();
        const DialogChoice choice = co_await WhileAlive(this,
            context.Dialogs().ChooseAsync(texts.Get(QStringLiteral("pdf.recovery.title")),
                texts.Format(QStringLiteral("pdf.recovery.message"), {document.FileName(), document.Path()}),
                texts.Get(QStringLiteral("pdf.recovery.restore")), texts.Get(QStringLiteral("pdf.recovery.discard")),
                texts.Get(QStringLiteral("pdf.recovery.later"))));
        if (choice == DialogChoice::Primary) {
            (void)co_await WhileAlive(this, RestoreUnsavedAsync(recovery, document));
        } else if (choice == DialogChoice::Secondary) {
            recovery->Settle(document);
        }
    }
}

QCoro::Task<bool> TabsController::RestoreUnsavedAsync(
    std::shared_ptr<reader::CrashRecovery> recovery, reader::UnsavedDocument document)
{
    const Localizer &texts = Localizer::Current();
    const QString failedTitle = texts.Format(QStringLiteral("pdf.recovery.failed"), {document.FileName()});
    m_document.SetBusyText(texts.Get(QStringLiteral("pdf.recovery.working")));
    std::optional<reader::DocumentContext::Change> change = m_document.TryBeginChange(m_document.BusyText());
    std::shared_ptr<EditHistory> history;
    try {
        history = recovery->TakeOver(document, m_document.Services().WorkFolder().Path());
    } catch (const quorin::core::Exception &error) {
        ReportError(failedTitle, error.Message());
        co_return false;
    }
    // The user's file first: opening it asks for the password a protected document needs, and a tab that
    // shows it unchanged (one the workspace brought back) takes the changes in its place.
    QPointer<PdfTabViewModel> base;
    if (!document.Record.IsNew && QFileInfo(document.Record.Original).isFile()) {
        base = co_await WhileAlive(this, OpenPathAsync(document.Record.Original, std::nullopt, true));
    }
    std::exception_ptr failure;
    bool shown = false;
    try {
        const std::optional<QString> password = base ? base->Document().Password() : std::nullopt;
        const QPointer<TabsController> self(this);
        std::shared_ptr<IRemotePdfDocument> opened
            = co_await m_document.Client()->OpenAsync(history->Current(), password);
        // Not through WhileAlive: a document opened for a reader that went meanwhile is closed again.
        if (!self) {
            co_await opened->DisposeAsync();
            co_return false;
        }
        shown = co_await WhileAlive(this, ShowRestoredAsync(base, std::move(opened), history));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) {
        // This run's links go; the earlier run's files stay for the next start.
        history->DeleteWorkingCopies();
    }
    if (failure) {
        // A reader that went meanwhile ends here quietly: the failure is a cancellation, thrown on.
        ReportError(failedTitle, reader::EditFailures::MessageOrRethrow(failure));
    }
    if (shown) {
        recovery->Settle(document);
        if (m_document.SelectedTab()) {
            m_document.SelectedTab()->SetIsNew(document.Record.IsNew);
        }
        m_services.ShowPage();
    }
    m_services.Editing.RaiseEditState();
    co_return shown;
}

QCoro::Task<bool> TabsController::ShowRestoredAsync(
    QPointer<PdfTabViewModel> base, std::shared_ptr<IRemotePdfDocument> document, std::shared_ptr<EditHistory> history)
{
    if (base && m_document.IsOpen(base) && !base->IsModified()) {
        const int page = std::min(document->PageCount(), base->CurrentPage());
        co_return co_await m_services.Editing.ReplaceAsync(base, std::move(document), page, std::move(history), false);
    }
    PdfTabViewModel *tab = m_services.Editing.CreateTab(std::move(document), history->Original(), history);
    AddTab(tab);
    m_document.SelectTab(tab);
    co_return true;
}

} // namespace lumivelle::tabs
