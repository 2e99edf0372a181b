// The reader's page tools: page images written into a folder, and the removal of hidden information as an
// ordinary, undoable change of the tab.

#include "app/Tools/ToolsController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/EndAfterWindow.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "app/Tools/StagedFolder.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/Outcome.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace lumivelle::tools {

namespace {

using quorin::localization::Localizer;
using quorin::ui::commands::Caught;
using quorin::ui::commands::Outcome;
using quorin::ui::commands::WhileAlive;
using reader::PdfTabViewModel;

// Pictures the worker wrote into a private folder beside their target folder, not moved there yet.
struct StagedImages {
    // Whoever holds this value owns the private folder; Files lists what the export reported back
    // for it.
    std::unique_ptr<StagedFolder> Folder;
    QStringList Files;
};

// The parameters are taken by value because the coroutine outlives the call. The shared pointer
// keeps the document alive while pictures are written, even if its tab goes away meanwhile.
QCoro::Task<StagedImages> StageImagesAsync(std::shared_ptr<quorin::pdfengine::worker::IRemotePdfDocument> document,
    quorin::pdfengine::creation::PdfImageExportRequest request, QString folder, QString stem)
{
    auto staging = std::make_unique<StagedFolder>(folder);
    // The folder object stays in this coroutine during the export, so an exception from here
    // destroys it on the way out and no StagedImages reaches the caller.
    QStringList files = co_await document->ExportImagesAsync(request, staging->Path(), stem);
    co_return StagedImages {std::move(staging), std::move(files)};
}

// Renames each picture into the target folder, once every one is complete; the private folder goes with
// images. The target paths.
QStringList MoveIntoTarget(StagedImages images, const std::function<bool(const QString &path)> &isTaken)
{
    return images.Folder->MoveIntoTarget(
        images.Files, isTaken, Localizer::Current().Get(QStringLiteral("pdf.org.sameFile")));
}

} // namespace

// Asks for the image options, then for a folder, and hands both to ExportImagesToAsync. Dismissing
// either dialog ends the command without a message.
QCoro::Task<> ToolsController::ExportImagesAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    // The tab can be closed while a dialog is open. The QPointer then turns null, so it is tested
    // after each wait before the tab is used again.
    QPointer<PdfTabViewModel> guarded(tab);
    auto *model = new tooldialogs::ExportImagesViewModel(tab->PageCount(), tab->CurrentPage(), this);
    // A named local lasts until the coroutine ends, which is after the last use of model, the
    // Request() call below.
    const auto end = reader::EndAfterWindow(model);
    co_await WhileAlive(this, PresentToolDialogAsync(model));
    if (!guarded || !model->Accepted()) {
        co_return;
    }
    const std::optional<QString> folder = co_await WhileAlive(
        this, Context().Dialogs().OpenFolderAsync(Localizer::Current().Get(QStringLiteral("pdf.images.folder"))));
    if (!guarded || !folder) {
        co_return;
    }
    (void)co_await ExportImagesToAsync(guarded, model->Request(), *folder);
}

// Gives the paths of the written pictures, or an empty list when there is no tab, the controller
// is busy or the export fails.
QCoro::Task<QStringList> ToolsController::ExportImagesToAsync(
    PdfTabViewModel *tab, quorin::pdfengine::creation::PdfImageExportRequest request, QString folder)
{
    // Tested again although ExportImagesAsync has done so: its dialogs gave control back to the
    // event loop, and other work may have begun since.
    if (tab == nullptr || IsBusy()) {
        co_return {};
    }
    const Localizer &texts = Localizer::Current();
    // Held in a local to the end of the method, so it spans the export, the move into the target
    // and the final message.
    const std::optional<reader::DocumentContext::Change> running
        = m_document.TryBeginChange(texts.Get(QStringLiteral("pdf.images.working")));
    // Only the last suffix is dropped: "report.v2.pdf" gives the stem "report.v2". The tab is read
    // here and in the call below, before the first suspension, and not after it.
    const QString stem
        = quorin::core::filesystem::OutputPathResolver::SanitizeFileName(QFileInfo(tab->Path()).completeBaseName());
    // The worker writes into a private folder beside the target; each picture is renamed into the target
    // only once every one is complete.
    Outcome<StagedImages> staged
        = co_await WhileAlive(this, Caught(StageImagesAsync(tab->SharedDocument(), std::move(request), folder, stem)));
    // Value is taken only when Failure is empty.
    std::exception_ptr failure = staged.Failure;
    QStringList written;
    if (!failure) {
        try {
            // Moving can fail as well. Its exception goes into the same variable, so that both
            // stages are reported in one place.
            written = MoveIntoTarget(std::move(*staged.Value), m_hooks.IsTakenByOpenTab);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        ReportError(texts.Get(QStringLiteral("pdf.tools.failed")), reader::EditFailures::MessageOrRethrow(failure));
        co_return {};
    }
    // Without a shell there is no message, but the paths are still returned.
    if (Context().Shell() != nullptr) {
        Context().Shell()->NotifySavedFolder(
            texts.Format(QStringLiteral("pdf.images.done"), {static_cast<qint64>(written.size())}), folder);
    }
    co_return written;
}

// Asks for confirmation, then runs the removal through the edit pipeline. The result is true only
// if the pipeline reports a change.
QCoro::Task<bool> ToolsController::RemoveHiddenInfoAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr || IsBusy()) {
        co_return false;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    const bool confirmed = co_await WhileAlive(this,
        Context().Dialogs().ConfirmAsync(texts.Get(QStringLiteral("pdf.redact.hidden.title")),
            texts.Get(QStringLiteral("pdf.redact.hidden.message")), texts.Get(QStringLiteral("pdf.redact.hidden.go")),
            texts.Get(QStringLiteral("common.cancel"))));
    if (!guarded || !confirmed) {
        co_return false;
    }
    // The page count is read after the dialog, so the identity plan fits the document as it is
    // now. The removal is the single edit in the list.
    const bool changed = co_await WhileAlive(this,
        m_document.Editing().ChangeAsync(guarded, reader::PagePlans::Identity(guarded->PageCount()),
            {quorin::pdfengine::PdfRemoveHiddenEdit {}}, {}, std::nullopt, std::nullopt, true));
    // The success message depends on a real change; a false result ends here without one.
    if (changed) {
        m_document.Notify(quorin::ui::shell::NotificationSeverity::Success,
            texts.Get(QStringLiteral("pdf.redact.hidden.done")), texts.Get(QStringLiteral("pdf.redact.done.save")));
    }
    co_return changed;
}

} // namespace lumivelle::tools
