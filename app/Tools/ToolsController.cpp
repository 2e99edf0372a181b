// The reader's document tools that write new files: protected, unprotected, compressed and repaired copies
// and page images. The open tab, its working copy and its history stay as they were; a target that is the
// opened file or a working copy of any open tab is refused, and every file lands in one step (written
// beside it, then renamed), so a failure leaves the target untouched and no temporary file behind. The
// worker writes protected, unprotected and repaired copies at the target itself; only compression, whose
// trial results the dialog shows before a target is chosen, copies its result from the temporary folder.

#include "app/Tools/ToolsController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/EndAfterWindow.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/ToolDialogs/CompressViewModel.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "app/ToolDialogs/ProtectViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"
#include "engine/PdfException.h"
#include "engine/security/PdfQualityPreview.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfToolArgs.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/Outcome.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QUrl>

namespace lumivelle::tools {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PdfFileArgs;
using quorin::ui::commands::Async;
using quorin::ui::commands::Caught;
using quorin::ui::commands::Outcome;
using quorin::ui::commands::WhileAlive;
using quorin::ui::services::PdfFilter;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;
using tooldialogs::CompressResult;
using tooldialogs::CompressViewModel;

constexpr qint64 copyBufferSize = 4096;

// Compares document with the compressed file at path, which opens with the document's own password. The
// task holds the document, so the comparison outlives a closed dialog.
QCoro::Task<quorin::pdfengine::PdfQualityPreview> QualityPreviewAsync(
    std::shared_ptr<IRemotePdfDocument> document, QString path, std::stop_token stop)
{
    const PdfFileArgs args {std::move(path), document->Password().value_or(QString()), {}};
    co_return co_await document->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::QualityPreview>(args, stop);
}

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Whether password opens the file at path with every permission, as its permissions password does (its
// open password does not when the file has limits). Other failures to open it pass through.
QCoro::Task<bool> GrantsEverythingAsync(
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, QString path, QString password)
{
    std::shared_ptr<IRemotePdfDocument> document;
    try {
        document = co_await client->OpenAsync(path, password);
    } catch (const PdfException &error) {
        if (error.Error() != quorin::pdfengine::PdfError::PasswordRequired) {
            throw;
        }
        co_return false;
    }
    const quorin::pdfengine::PdfDocumentInfo info = document->Info();
    co_await document->DisposeAsync();
    co_return info.CanPrint &&info.CanCopy &&info.CanModify;
}

// A temporary file nobody needs any more; one that cannot be deleted is left to the start-up sweep.
void DeleteQuietly(const QString &path)
{
    QFile::remove(path);
}

// Copies source into output on a pool thread.
void CopyInto(const QString &source, QIODevice &output, const std::stop_token &stop)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The new file could not be read."));
    }
    while (!input.atEnd()) {
        if (stop.stop_requested()) {
            throw quorin::core::OperationCanceledException();
        }
        const QByteArray chunk = input.read(copyBufferSize);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            throw quorin::core::IOException(QStringLiteral("The new file could not be read."));
        }
        if (output.write(chunk) != chunk.size()) {
            throw quorin::core::IOException(QStringLiteral("The new file could not be written."));
        }
    }
}

// The dialog's compression: a new temporary file per trial, deleted again when the worker fails. A lost
// worker is reported like an engine error, so the dialog shows it.
CompressViewModel::CompressFunction CompressInto(std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client,
    std::shared_ptr<IRemotePdfDocument> document, const quorin::core::filesystem::TempFileManager &temp)
{
    return [client, document, temp = &temp](
               int level, bool removeMetadata, std::stop_token stop) -> QCoro::Task<CompressResult> {
        const QString path = temp->CreateTempFilePath(QStringLiteral(".pdf"));
        try {
            const qint64 size = co_await client->CompressAsync(document->Path(), document->Password(), path,
                static_cast<quorin::pdfengine::PdfCompression>(level), removeMetadata, stop);
            co_return CompressResult {path, size};
        } catch (const quorin::pdfengine::worker::PdfWorkerException &error) {
            DeleteQuietly(path);
            throw PdfException(quorin::pdfengine::PdfError::Unknown, error.Message());
        } catch (const PdfException &) {
            DeleteQuietly(path);
            throw;
        }
    };
}

// A command runs an operation for its effect; whether it changed anything is for its other callers.
QCoro::Task<> Drop(QCoro::Task<bool> task)
{
    (void)co_await std::move(task);
}

} // namespace

ToolsController::ToolsController(reader::DocumentContext &document, ToolsHooks hooks, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_hooks(std::move(hooks))
{
    auto hasTab = [this] { return SelectedDocument() != nullptr; };
    Declare({
        {"protectDocumentCommand", "pdf.protect", "pdf.protect.title", nullptr, nullptr, hasTab,
            Async([this] { return ProtectDocumentAsync(); })},
        {"removeProtectionCommand", "pdf.unprotect", "pdf.unprotect.title", nullptr, nullptr, hasTab,
            Async([this] { return RemoveProtectionAsync(); })},
        {"removeHiddenInfoCommand", "pdf.removeHiddenInfo", "pdf.redact.hidden", nullptr, nullptr, hasTab,
            Async([this] { return Drop(RemoveHiddenInfoAsync(SelectedDocument())); })},
        {"compressCommand", "pdf.compress", "pdf.compress.title", nullptr, nullptr, hasTab,
            Async([this] { return CompressAsync(); })},
        {"exportImagesCommand", "pdf.exportImages", "pdf.images.button", nullptr, nullptr, hasTab,
            Async([this] { return ExportImagesAsync(); })},
    });
    connect(&m_document, &reader::DocumentContext::SelectedTabChanged, this, [this] { RaiseCanExecute(); });
}

quorin::ui::hosting::QuorinContext &ToolsController::Context() const
{
    return m_document.Services();
}

PdfTabViewModel *ToolsController::SelectedDocument() const
{
    return m_document.SelectedTab();
}

bool ToolsController::IsBusy() const
{
    return m_document.IsBusy();
}

void ToolsController::ReportError(const QString &title, const QString &message) const
{
    m_document.Notify(NotificationSeverity::Error, title, message);
}

QString ToolsController::Suggest(const PdfTabViewModel &tab, const QString &suffixKey)
{
    return QFileInfo(tab.Path()).completeBaseName() + QLatin1Char('-') + Localizer::Current().Get(suffixKey)
        + QStringLiteral(".pdf");
}

QCoro::Task<> ToolsController::PlaceAsync(QString temporaryPath, QString destination)
{
    const auto drop = qScopeGuard([temporaryPath] { DeleteQuietly(temporaryPath); });
    co_await quorin::core::filesystem::AtomicFileWriter::WriteAsync(destination,
        [temporaryPath](QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
            // The output lives until the writer's task ends, which awaits this copy.
            co_await quorin::core::RunOnPool(
                [temporaryPath, device = &output, stop] { CopyInto(temporaryPath, *device, stop); });
        },
        true, {});
}

QCoro::Task<bool> ToolsController::RunToolAsync(QString busyText, ToolWork work, QString destination, QString done)
{
    return WriteToolOutputAsync(std::move(busyText), std::move(work), std::move(destination), std::move(done),
        QStringLiteral("pdf.tools.failed"));
}

QCoro::Task<bool> ToolsController::WriteToolOutputAsync(
    QString busyText, ToolWork work, QString destination, QString done, QString failedKey)
{
    if (IsBusy() || !m_hooks.AcceptOutput(destination)) {
        co_return false;
    }
    const std::optional<reader::DocumentContext::Change> running = m_document.TryBeginChange(busyText);
    // Written straight at the destination, in one step: a copy through the application's own folder
    // would need room twice and fail when that folder's disk is full.
    const Outcome<void> written = co_await WhileAlive(this, Caught(work(destination)));
    if (written.Failure) {
        ReportError(Localizer::Current().Get(failedKey), reader::EditFailures::MessageOrRethrow(written.Failure));
        co_return false;
    }
    if (Context().Shell() != nullptr) {
        Context().Shell()->NotifySaved(done, destination);
    }
    co_return true;
}

QCoro::Task<> ToolsController::PresentToolDialogAsync(QObject *model, const char *view)
{
    if (m_presentToolDialog) {
        const ToolDialogPresenter present = m_presentToolDialog;
        co_await present(model);
        co_return;
    }
    quorin::ui::services::IDialogService &dialogs = Context().Dialogs();
    QQmlEngine &engine = tooldialogs::ToolDialogWindow::MainWindowEngine(dialogs);
    if (view == nullptr) {
        co_await tooldialogs::ToolDialogWindow::ShowAsync(engine, dialogs, model);
    } else {
        co_await tooldialogs::ToolDialogWindow::ShowViewAsync(engine, dialogs, model, QUrl(QString::fromLatin1(view)));
    }
}

QCoro::Task<> ToolsController::ProtectDocumentAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    auto *model = new tooldialogs::ProtectViewModel(this);
    const auto end = reader::EndAfterWindow(model);
    co_await WhileAlive(this, PresentToolDialogAsync(model));
    if (!guarded || !model->Accepted()) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> path = co_await WhileAlive(this,
        Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.protect.title")),
            Suggest(*guarded, QStringLiteral("pdf.protect.suffix")), PdfFilter()));
    if (!guarded || !path) {
        co_return;
    }
    ToolWork work = [client = m_document.Client(), document = guarded->SharedDocument(),
                        protection = model->Protection()](QString destination) -> QCoro::Task<> {
        co_await client->ProtectAsync(document->Path(), document->Password(), destination, protection);
    };
    (void)co_await RunToolAsync(texts.Get(QStringLiteral("pdf.protect.working")), std::move(work), *path,
        texts.Format(QStringLiteral("pdf.protect.done"), {FileNameOf(*path)}));
}

QCoro::Task<> ToolsController::RemoveProtectionAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    const quorin::pdfengine::PdfDocumentInfo info = tab->Document().Info();
    if (!info.IsEncrypted) {
        m_document.Notify(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.unprotect.none.title")),
            texts.Get(QStringLiteral("pdf.unprotect.none")));
        co_return;
    }
    // Empty: the worker uses the password the document was opened with, which grants everything.
    QString password;
    if (!(info.CanPrint && info.CanCopy && info.CanModify)) {
        const std::optional<QString> answer = co_await WhileAlive(this,
            Context().Dialogs().PromptPasswordAsync(texts.Get(QStringLiteral("pdf.unprotect.title")),
                texts.Format(QStringLiteral("pdf.unprotect.owner"), {FileNameOf(tab->Path())})));
        if (!guarded || !answer || answer->isEmpty()) {
            co_return;
        }
        password = *answer;
        // The password is checked before anything else is asked: a wrong one ends here.
        const Outcome<bool> granted
            = co_await WhileAlive(this, Caught(GrantsEverythingAsync(m_document.Client(), guarded->Path(), password)));
        if (granted.Failure) {
            ReportError(
                texts.Get(QStringLiteral("pdf.tools.failed")), reader::EditFailures::MessageOrRethrow(granted.Failure));
            co_return;
        }
        if (!guarded) {
            co_return;
        }
        if (!*granted.Value) {
            ReportError(texts.Get(QStringLiteral("pdf.unprotect.title")),
                texts.Format(QStringLiteral("pdf.unprotect.wrong"), {FileNameOf(guarded->Path())}));
            co_return;
        }
    }
    const std::optional<QString> path = co_await WhileAlive(this,
        Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.unprotect.title")),
            Suggest(*guarded, QStringLiteral("pdf.unprotect.suffix")), PdfFilter()));
    if (!guarded || !path) {
        co_return;
    }
    ToolWork work = [client = m_document.Client(), document = guarded->SharedDocument(), password](
                        QString destination) -> QCoro::Task<> {
        const QString given = password.isEmpty() ? document->Password().value_or(QString()) : password;
        co_await client->RemoveProtectionAsync(document->Path(), given, destination);
    };
    (void)co_await RunToolAsync(texts.Get(QStringLiteral("pdf.unprotect.working")), std::move(work), *path,
        texts.Format(QStringLiteral("pdf.unprotect.done"), {FileNameOf(*path)}));
}

QCoro::Task<> ToolsController::CompressAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const std::shared_ptr<IRemotePdfDocument> document = tab->SharedDocument();
    auto *model = new CompressViewModel(
        FileNameOf(tab->Path()), QFileInfo(tab->WorkingPath()).size(),
        CompressInto(m_document.Client(), document, Context().Temp()),
        [document](QString path, std::stop_token stop) { return QualityPreviewAsync(document, std::move(path), stop); },
        this);
    // The trial files never outlive the tool, whatever happens below.
    const auto end = reader::EndAfterWindow(model, [](CompressViewModel &ended) { ended.Release(); });
    co_await WhileAlive(this, PresentToolDialogAsync(model));
    if (!guarded || !model->SaveRequested() || !model->ResultPath()) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> path = co_await WhileAlive(this,
        Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.compress.title")),
            Suggest(*guarded, QStringLiteral("pdf.compress.suffix")), PdfFilter()));
    if (!path || !model->ResultPath() || IsBusy() || !m_hooks.AcceptOutput(*path)) {
        co_return;
    }
    const QString resultText = model->ResultText();
    const Outcome<void> placed = co_await WhileAlive(this, Caught(PlaceAsync(*model->ResultPath(), *path)));
    if (placed.Failure) {
        ReportError(
            texts.Get(QStringLiteral("pdf.tools.failed")), reader::EditFailures::MessageOrRethrow(placed.Failure));
        co_return;
    }
    if (Context().Shell() != nullptr) {
        Context().Shell()->NotifySaved(
            texts.Format(QStringLiteral("pdf.compress.done"), {FileNameOf(*path)}), *path, resultText);
    }
}

QCoro::Task<bool> ToolsController::RepairAsync(PdfTabViewModel *tab, std::optional<QString> target)
{
    if (tab == nullptr || IsBusy()) {
        co_return false;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    if (!target) {
        target = co_await WhileAlive(this,
            Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.inspect.structure.repair")),
                Suggest(*tab, QStringLiteral("pdf.inspect.repairedSuffix")), PdfFilter()));
        if (!guarded || !target) {
            co_return false;
        }
    }
    ToolWork work
        = [client = m_document.Client(), document = guarded->SharedDocument()](QString destination) -> QCoro::Task<> {
        // The tool answers an empty object; a failure arrives as the worker's error.
        (void)co_await client->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Repair>(
            PdfFileArgs {document->Path(), document->Password().value_or(QString()), destination});
    };
    co_return co_await WriteToolOutputAsync(texts.Get(QStringLiteral("pdf.inspect.repairing")), std::move(work),
        *target, texts.Format(QStringLiteral("pdf.inspect.repaired"), {FileNameOf(*target)}),
        QStringLiteral("pdf.inspect.failed"));
}

} // namespace lumivelle::tools
