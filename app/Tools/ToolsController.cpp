// The reader's document tools that write new files: protected, unprotected, compressed and repaired copies
// and page images. The open tab, its working copy and its history stay as they were; a target that is the
// opened file or a working copy of any open tab is refused, and every file lands in one step (written
// beside it, then renamed), so a failure leaves the target untouched and no temporary file behind. The
// worker writes protected, unprotected and repaired copies at the target itself; only compression, whose
// trial results the dialog shows before a target is chosen, copies its result from the temporary folder.

#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/EndAfterWindow.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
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
#include "ui/AsyncRelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QUrl>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfException;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::pdfengine::worker::PdfFileArgs;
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
    co_return info.CanPrint && info.CanCopy && info.CanModify;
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

} // namespace

QString ReaderPageViewModel::Suggest(const PdfTabViewModel &tab, const QString &suffixKey)
{
    return QFileInfo(tab.Path()).completeBaseName() + QLatin1Char('-') + Localizer::Current().Get(suffixKey)
        + QStringLiteral(".pdf");
}

QCoro::Task<> ReaderPageViewModel::PlaceAsync(QString temporaryPath, QString destination)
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

QCoro::Task<bool> ReaderPageViewModel::RunToolAsync(QString busyText, ToolWork work, QString destination, QString done)
{
    return WriteToolOutputAsync(std::move(busyText), std::move(work), std::move(destination), std::move(done),
        QStringLiteral("pdf.tools.failed"));
}

QCoro::Task<bool> ReaderPageViewModel::WriteToolOutputAsync(
    QString busyText, ToolWork work, QString destination, QString done, QString failedKey)
{
    if (IsBusy() || !AcceptOutput(destination)) {
        co_return false;
    }
    QPointer self(this);
    SetBusyText(busyText);
    SetIsBusy(true);
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    try {
        // Written straight at the destination, in one step: a copy through the application's own folder
        // would need room twice and fail when that folder's disk is full.
        co_await work(destination);
    } catch (...) {
        if (!self) {
            co_return false;
        }
        ReportError(
            Localizer::Current().Get(failedKey), reader::EditFailures::MessageOrRethrow(std::current_exception()));
        co_return false;
    }
    if (self && Context().Shell() != nullptr) {
        Context().Shell()->NotifySaved(done, destination);
    }
    co_return true;
}

QCoro::Task<> ReaderPageViewModel::PresentToolDialogAsync(QObject *model, const char *view)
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

QCoro::Task<> ReaderPageViewModel::ProtectDocumentAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    auto *model = new tooldialogs::ProtectViewModel(this);
    const auto end = reader::EndAfterWindow(model);
    co_await PresentToolDialogAsync(model);
    if (!self || !guarded || !model->Accepted()) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> path
        = co_await Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.protect.title")),
            Suggest(*guarded, QStringLiteral("pdf.protect.suffix")), PdfFilter());
    if (!self || !guarded || !path) {
        co_return;
    }
    ToolWork work = [client = m_shared->Client(), document = guarded->SharedDocument(),
                        protection = model->Protection()](QString destination) -> QCoro::Task<> {
        co_await client->ProtectAsync(document->Path(), document->Password(), destination, protection);
    };
    (void)co_await RunToolAsync(texts.Get(QStringLiteral("pdf.protect.working")), std::move(work), *path,
        texts.Format(QStringLiteral("pdf.protect.done"), {FileNameOf(*path)}));
}

QCoro::Task<> ReaderPageViewModel::RemoveProtectionAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    const quorin::pdfengine::PdfDocumentInfo info = tab->Document().Info();
    if (!info.IsEncrypted) {
        if (Context().Shell() != nullptr) {
            Context().Shell()->Notify(NotificationSeverity::Info, texts.Get(QStringLiteral("pdf.unprotect.none.title")),
                texts.Get(QStringLiteral("pdf.unprotect.none")));
        }
        co_return;
    }
    // Empty: the worker uses the password the document was opened with, which grants everything.
    QString password;
    if (!(info.CanPrint && info.CanCopy && info.CanModify)) {
        const std::optional<QString> answer
            = co_await Context().Dialogs().PromptPasswordAsync(texts.Get(QStringLiteral("pdf.unprotect.title")),
                texts.Format(QStringLiteral("pdf.unprotect.owner"), {FileNameOf(tab->Path())}));
        if (!self || !guarded || !answer || answer->isEmpty()) {
            co_return;
        }
        password = *answer;
        // The password is checked before anything else is asked: a wrong one ends here.
        bool granted = false;
        try {
            granted = co_await GrantsEverythingAsync(m_shared->Client(), guarded->Path(), password);
        } catch (...) {
            if (self) {
                ReportError(texts.Get(QStringLiteral("pdf.tools.failed")),
                    reader::EditFailures::MessageOrRethrow(std::current_exception()));
            }
            co_return;
        }
        if (!self || !guarded) {
            co_return;
        }
        if (!granted) {
            ReportError(texts.Get(QStringLiteral("pdf.unprotect.title")),
                texts.Format(QStringLiteral("pdf.unprotect.wrong"), {FileNameOf(guarded->Path())}));
            co_return;
        }
    }
    const std::optional<QString> path
        = co_await Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.unprotect.title")),
            Suggest(*guarded, QStringLiteral("pdf.unprotect.suffix")), PdfFilter());
    if (!self || !guarded || !path) {
        co_return;
    }
    ToolWork work = [client = m_shared->Client(), document = guarded->SharedDocument(), password](
                        QString destination) -> QCoro::Task<> {
        const QString given = password.isEmpty() ? document->Password().value_or(QString()) : password;
        co_await client->RemoveProtectionAsync(document->Path(), given, destination);
    };
    (void)co_await RunToolAsync(texts.Get(QStringLiteral("pdf.unprotect.working")), std::move(work), *path,
        texts.Format(QStringLiteral("pdf.unprotect.done"), {FileNameOf(*path)}));
}

QCoro::Task<> ReaderPageViewModel::CompressAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const std::shared_ptr<IRemotePdfDocument> document = tab->SharedDocument();
    auto *model = new CompressViewModel(
        FileNameOf(tab->Path()), QFileInfo(tab->WorkingPath()).size(),
        CompressInto(m_shared->Client(), document, Context().Temp()),
        [document](QString path, std::stop_token stop) { return QualityPreviewAsync(document, std::move(path), stop); },
        this);
    // The trial files never outlive the tool, whatever happens below.
    const auto end = reader::EndAfterWindow(model, [](CompressViewModel &ended) { ended.Release(); });
    co_await PresentToolDialogAsync(model);
    if (!self || !guarded || !model->SaveRequested() || !model->ResultPath()) {
        co_return;
    }
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> path
        = co_await Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.compress.title")),
            Suggest(*guarded, QStringLiteral("pdf.compress.suffix")), PdfFilter());
    if (!self || !path || !model->ResultPath() || IsBusy() || !AcceptOutput(*path)) {
        co_return;
    }
    const QString resultText = model->ResultText();
    try {
        co_await PlaceAsync(*model->ResultPath(), *path);
    } catch (...) {
        if (self) {
            ReportError(texts.Get(QStringLiteral("pdf.tools.failed")),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return;
    }
    if (self && Context().Shell() != nullptr) {
        Context().Shell()->NotifySaved(
            texts.Format(QStringLiteral("pdf.compress.done"), {FileNameOf(*path)}), *path, resultText);
    }
}

QCoro::Task<bool> ReaderPageViewModel::RepairAsync(PdfTabViewModel *tab, std::optional<QString> target)
{
    if (tab == nullptr || IsBusy()) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    if (!target) {
        target = co_await Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.inspect.structure.repair")),
            Suggest(*tab, QStringLiteral("pdf.inspect.repairedSuffix")), PdfFilter());
        if (!self || !guarded || !target) {
            co_return false;
        }
    }
    ToolWork work
        = [client = m_shared->Client(), document = guarded->SharedDocument()](QString destination) -> QCoro::Task<> {
        // The tool answers an empty object; a failure arrives as the worker's error.
        (void)co_await client->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Repair>(
            PdfFileArgs {document->Path(), document->Password().value_or(QString()), destination});
    };
    co_return co_await WriteToolOutputAsync(texts.Get(QStringLiteral("pdf.inspect.repairing")), std::move(work),
        *target, texts.Format(QStringLiteral("pdf.inspect.repaired"), {FileNameOf(*target)}),
        QStringLiteral("pdf.inspect.failed"));
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ProtectDocumentCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("protectDocumentCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::RemoveProtectionCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("removeProtectionCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::CompressCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("compressCommand");
}

} // namespace lumivelle
