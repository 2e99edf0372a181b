// Versions in the reader: the version history of the user's files, the version-history dialog, previews
// of stored versions, restoring one as an undoable change and opening one as a separate copy.

#include "app/Reader/EditHistory.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/ToolDialogs/ToolDialogWindow.h"
#include "app/Versions/PdfHistoryDialogViewModel.h"
#include "app/Versions/PdfHistoryDialogWindow.h"
#include "app/Versions/PdfVersionHistory.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/Formatting.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/core/filesystem/WorkFolder.h"
#include "platform/core/history/FileHistoryStore.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/UiDispatcher.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace lumivelle {

namespace {

using quorin::core::filesystem::AtomicFileWriter;
using quorin::core::filesystem::FileHistoryStore;
using quorin::localization::Localizer;
using quorin::pdfengine::worker::IRemotePdfDocument;
using reader::PdfTabViewModel;
using versions::PdfHistoryAction;
using versions::PdfHistoryDialogViewModel;
using versions::PdfHistoryReason;
using versions::PdfVersionHistory;
using versions::PdfVersionPreview;

// Limits handed to the history store: 100 versions for a document and 256 MiB (256 × 1024 × 1024
// bytes).
constexpr int maxVersionsPerDocument = 100;
constexpr qint64 maxHistoryBytes = 268'435'456;
// A preview shows at most the first six pages, each fitted into a box of 360 by 520 pixels.
constexpr int previewPageCount = 6;
constexpr int previewWidth = 360;
constexpr int previewHeight = 520;

// Writes bytes to a new file at path; an existing file is never replaced.
QCoro::Task<> WriteNewFileAsync(QString path, QByteArray bytes)
{
    co_await quorin::core::RunOnPool([path, bytes] { AtomicFileWriter::WriteAllBytes(path, bytes, false); });
}

// The short hash and size of the file a tab shows; an empty hash and 0 when it cannot be read, so the
// dialog still opens.
struct CurrentState {
    QString Hash;
    qint64 Size = 0;
};

CurrentState ReadCurrentState(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // readAll can return part of the file when reading fails midway. A hash of that part would
    // describe contents that do not exist, so the state counts as unreadable.
    if (file.error() != QFileDevice::NoError) {
        return {};
    }
    return {FileHistoryStore::HashOf(bytes), bytes.size()};
}

// The reader's preview for the dialog, which may outlive the reader: then nothing is shown.
QCoro::Task<std::optional<PdfVersionPreview>> PreviewThrough(
    QPointer<ReaderPageViewModel> reader, QByteArray bytes, std::optional<QString> password)
{
    if (!reader) {
        co_return std::nullopt;
    }
    // The reader is needed only for the start of this call: PreviewAsync takes what it uses from
    // the reader before its first wait.
    co_return co_await reader->PreviewAsync(std::move(bytes), std::move(password));
}

} // namespace

// Creates the history on first use and then hands out the same one. The result is a reference to
// the member, so a coroutine that uses it across waits should copy the shared pointer, as
// CreateHistoryDialogAsync does.
const std::shared_ptr<PdfVersionHistory> &ReaderPageViewModel::VersionHistory()
{
    if (!m_versionHistory) {
        // The history tells its first failed snapshot on its own thread; the notice is shown on the UI
        // thread, once for the run (a reader in another window shares this history).
        m_versionHistory = std::make_shared<PdfVersionHistory>(
            std::make_shared<FileHistoryStore>(Context().Paths().History(), maxVersionsPerDocument, maxHistoryBytes),
            Context().CreateLogger(QStringLiteral("PdfVersionHistory")),
            [self = QPointer(this)](const QString &reason) {
                // The reader belongs to the UI thread, so whether it still exists is tested there,
                // inside the posted call, and not on the history's thread.
                quorin::ui::PostToUiThread(
                    [self, reason] {
                        if (self) {
                            const Localizer &texts = Localizer::Current();
                            self->ReportWarning(texts.Get(QStringLiteral("pdf.history.notKept.title")),
                                texts.Format(QStringLiteral("pdf.history.notKept"), {reason}));
                        }
                    },
                    QStringLiteral("telling that versions are not kept"));
            });
    }
    return m_versionHistory;
}

// userFile names the document whose history grows; content is the path of the file to store, often
// a working copy. Nothing is awaited here. A caller that needs the snapshot finished before it
// goes on awaits SnapshotAsync, as ApplyHistoryActionAsync does.
void ReaderPageViewModel::QueueSnapshot(const QString &userFile, const QString &content, PdfHistoryReason reason)
{
    // The application's own files (working copies, new documents, opened version copies) have no history.
    if (!IsAppFile(userFile)) {
        VersionHistory()->Snapshot(userFile, content, reason);
    }
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ShowHistoryCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("showHistoryCommand");
}

// Builds the dialog's model, shows it, and acts on the user's choice only once the dialog has
// ended. The model is owned by this coroutine, so the plain pointers passed to the dialog and to
// ApplyHistoryActionAsync stay valid throughout.
QCoro::Task<> ReaderPageViewModel::ShowHistoryAsync()
{
    QPointer<PdfTabViewModel> tab(SelectedDocument());
    if (!tab) {
        co_return;
    }
    QPointer self(this);
    const std::unique_ptr<PdfHistoryDialogViewModel> model = co_await CreateHistoryDialogAsync(tab);
    if (!self || !model) {
        co_return;
    }
    // When set, this function takes the place of the dialog window; the steps before and after it
    // are the same.
    if (m_presentHistory) {
        co_await m_presentHistory(model.get());
    } else {
        quorin::ui::services::IDialogService &dialogs = Context().Dialogs();
        co_await versions::PdfHistoryDialogWindow::ShowAsync(
            tooldialogs::ToolDialogWindow::MainWindowEngine(dialogs), dialogs, model.get());
    }
    // Reader and tab may both have gone while the dialog was open; the choice is then dropped.
    if (self && tab) {
        co_await ApplyHistoryActionAsync(model.get(), tab);
    }
}

// A null tab stands for the selected document. The result is null when there is no document, when
// it is one of the application's own files, or when the tab or reader goes away while the versions
// are read; ShowHistoryAsync then shows nothing.
QCoro::Task<std::unique_ptr<PdfHistoryDialogViewModel>> ReaderPageViewModel::CreateHistoryDialogAsync(
    PdfTabViewModel *tab)
{
    QPointer<PdfTabViewModel> guarded(tab != nullptr ? tab : SelectedDocument());
    if (!guarded || IsAppFile(guarded->Path())) {
        co_return std::unique_ptr<PdfHistoryDialogViewModel>();
    }
    QPointer self(this);
    const std::shared_ptr<PdfVersionHistory> history = VersionHistory();
    // Both paths are copied before the first wait, as the tab may close during it. Versions are
    // listed under the user's path, while the current state is read from the working copy, which
    // is the file the tab shows.
    const QString path = guarded->Path();
    const QString workingPath = guarded->WorkingPath();
    const std::vector<quorin::core::filesystem::HistoryEntry> versions = co_await history->ListAsync(path);
    // Reads and hashes the whole file, so it runs on the pool to keep the UI responsive.
    const CurrentState current
        = co_await quorin::core::RunOnPool([workingPath] { return ReadCurrentState(workingPath); });
    if (!self || !guarded) {
        co_return std::unique_ptr<PdfHistoryDialogViewModel>();
    }
    // Versions of an encrypted document are stored as they were read: they open with its password.
    const std::optional<QString> password = guarded->Document().Password();
    // The callback holds the reader weakly. PreviewThrough takes its arguments by value, so a
    // running preview does not depend on the callback or the model staying alive.
    co_return std::make_unique<PdfHistoryDialogViewModel>(history, QFileInfo(path).fileName(), current.Hash,
        guarded->PageCount(), current.Size, versions,
        [self, password](QByteArray bytes) { return PreviewThrough(self, std::move(bytes), password); });
}

// Writes the version to a temporary file, opens it in the worker and renders its first pages.
// PageCount in the result is the document's full count, even when fewer pictures follow. A failure
// that EditFailures counts as reported is logged and gives an empty result; other exceptions go on
// to the caller.
QCoro::Task<std::optional<PdfVersionPreview>> ReaderPageViewModel::PreviewAsync(
    QByteArray bytes, std::optional<QString> password)
{
    // Held here: the page may be gone before the preview ends.
    const std::shared_ptr<quorin::core::ILogger> logger = m_shared->Logger();
    const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client = m_shared->Client();
    const QString temp = Context().Temp().CreateTempFilePath(QStringLiteral(".pdf"));
    // Declared outside the try so that the document can be disposed after a failure too: C++ does
    // not allow co_await inside a catch handler.
    std::shared_ptr<IRemotePdfDocument> document;
    std::optional<PdfVersionPreview> preview;
    try {
        co_await WriteNewFileAsync(temp, std::move(bytes));
        document = co_await client->OpenAsync(temp, password);
        PdfVersionPreview pictures {document->PageCount(), {}};
        const std::vector<quorin::pdfengine::PdfPageSize> sizes = document->PageSizes();
        // A document of 4 pages shows 4 and one of 200 shows 6. The number of sizes is a bound as
        // well, because the loop indexes that list.
        const int shown = std::min({previewPageCount, pictures.PageCount, static_cast<int>(sizes.size())});
        for (int page = 0; page < shown; ++page) {
            const QSize pixels
                = PdfTabViewModel::FittedPixels(sizes[static_cast<std::size_t>(page)], previewWidth, previewHeight, 0);
            QByteArray rendered = co_await document->RenderAsync(page, pixels.width(), pixels.height(), 0);
            pictures.Pages.push_back(PdfTabViewModel::ToBitmap(std::move(rendered), pixels.width(), pixels.height()));
        }
        // Set only after the last picture, so a failure halfway gives no preview instead of an
        // incomplete one.
        preview = std::move(pictures);
    } catch (const std::exception &error) {
        if (!reader::EditFailures::IsReported(error)) {
            throw;
        }
        logger->Warning(error, u"Could not preview a PDF version");
    }
    if (document) {
        // The worker lets go of the document before its file is deleted; Windows can refuse to
        // delete a file that is still open.
        co_await document->DisposeAsync();
    }
    reader::EditHistory::Delete(temp);
    co_return preview;
}

// Carries out what the user chose in the dialog; without a selected version and its bytes it does
// nothing. The caller keeps the model alive until this ends, as it is read again after waits.
QCoro::Task<> ReaderPageViewModel::ApplyHistoryActionAsync(PdfHistoryDialogViewModel *model, PdfTabViewModel *tab)
{
    if (model == nullptr || tab == nullptr || !model->SelectedBytes() || !model->SelectedItem()) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    switch (model->Action()) {
    case PdfHistoryAction::Restore: {
        if (!IsOpen(tab)) {
            co_return; // closed while the dialog was open
        }
        // Stores the present state first, so the history still offers it after the restore. It is
        // awaited because the restore replaces the working copy that is being read here.
        co_await VersionHistory()->SnapshotAsync(tab->Path(), tab->WorkingPath(), PdfHistoryReason::BeforeRestore);
        // The tab may have been closed during the snapshot. From here on the guarded pointer is
        // used, not the plain one.
        if (!self || !guarded || !IsOpen(guarded)) {
            co_return;
        }
        const bool restored = co_await RestoreAsync(guarded, *model->SelectedBytes());
        // RestoreAsync reports its own failures, so only the success is announced here, and only
        // when there is a shell to show it.
        if (self && restored && Context().Shell() != nullptr) {
            const Localizer &texts = Localizer::Current();
            Context().Shell()->Notify(quorin::ui::shell::NotificationSeverity::Success,
                texts.Get(QStringLiteral("pdf.history.restored")),
                texts.Get(QStringLiteral("pdf.history.restored.message")));
        }
        break;
    }
    case PdfHistoryAction::OpenCopy:
        co_await OpenVersionCopyAsync(*model, tab);
        break;
    case PdfHistoryAction::None:
        break;
    }
}

// Writes the chosen version under a readable name and opens it. Model and tab are read only before
// the first wait, so they need not outlive it.
QCoro::Task<> ReaderPageViewModel::OpenVersionCopyAsync(const PdfHistoryDialogViewModel &model, PdfTabViewModel *tab)
{
    // A private folder of its own, so the copy keeps its readable name beside nothing else.
    const QString folder = QDir(Context().Temp().Root()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    quorin::core::CreatePrivateFolder(folder);
    // The time is written with a dot, 14.07 rather than 14:07, because Windows does not allow a
    // colon in file names.
    const QString time
        = quorin::core::Format::DateTime(model.SelectedItem()->Entry.Time.toLocalTime(), u"yyyy-MM-dd HH.mm");
    // completeBaseName drops only the last suffix: "report.v2.pdf" gives "report.v2". The finished
    // name is sanitized as a whole, since the translated pattern could also bring in characters a
    // file name cannot hold.
    const QString name = quorin::core::filesystem::OutputPathResolver::SanitizeFileName(
        Localizer::Current().Format(
            QStringLiteral("pdf.history.copyName"), {QFileInfo(tab->Path()).completeBaseName(), time})
        + QStringLiteral(".pdf"));
    const QString path = QDir(folder).filePath(name);
    QPointer self(this);
    co_await WriteNewFileAsync(path, *model.SelectedBytes());
    if (self) {
        (void)co_await OpenPathAsync(path, std::nullopt, true);
    }
}

// Makes the version the tab's document as a new entry in its edit history. The bytes go to a new
// working copy, the worker opens it, the copy is pushed on the history, and ReplaceAsync swaps it
// into the tab. Returns false when the tab closed, the swap was declined or a reported failure
// occurred.
QCoro::Task<bool> ReaderPageViewModel::RestoreAsync(PdfTabViewModel *tab, QByteArray bytes)
{
    if (!IsOpen(tab)) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const QString workingCopy = Context().WorkFolder().NewFilePath(QStringLiteral(".pdf"));
    // Held as a shared pointer so that the entry can still be taken back if the tab goes away
    // during a wait.
    const std::shared_ptr<reader::EditHistory> history = tab->SharedHistory();
    const QString userFile = tab->Path();
    // Versions of an encrypted document are stored as they were read: they open with its password.
    const std::optional<QString> password = tab->Document().Password();
    std::exception_ptr failure;
    // Tells who answers for the file: until the push this method has to delete it, afterwards the
    // history entry does.
    bool pushed = false;
    bool restored = false;
    try {
        co_await WriteNewFileAsync(workingCopy, std::move(bytes));
        std::shared_ptr<IRemotePdfDocument> opened = co_await m_shared->Client()->OpenAsync(workingCopy, password);
        // Closing the tab while the copy was being opened is no error: the document is disposed,
        // its unused file deleted, and nothing is reported.
        if (!self || !guarded || !IsOpen(guarded)) {
            co_await opened->DisposeAsync();
            reader::EditHistory::Delete(workingCopy);
            co_return false;
        }
        history->Push(workingCopy);
        pushed = true;
        QueueSnapshot(userFile, workingCopy, PdfHistoryReason::Change);
        // Stays on the current page if the version has it: from page 12, a version with 8 pages
        // opens at page 8. The count has to be read before the document is moved into
        // ReplaceAsync.
        const int page = std::min(opened->PageCount(), guarded->CurrentPage());
        restored = co_await ReplaceAsync(guarded, std::move(opened), page, nullptr, false);
        // The tab did not take the document, so its entry must not stay behind as a step to undo.
        if (!restored) {
            history->DiscardLast();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A copy that was never shown is not kept; one on the history goes with its entry.
        if (pushed) {
            history->DiscardLast();
        } else {
            reader::EditHistory::Delete(workingCopy);
        }
        // Comes after the clean-up, so that a rethrow cannot leave the entry or the file behind.
        const QString message = reader::EditFailures::MessageOrRethrow(failure);
        if (self) {
            ReportError(Localizer::Current().Get(QStringLiteral("pdf.edit.failed")), message);
            // The history was changed and changed back, so the edit state is announced again.
            RaiseEditState();
        }
    }
    co_return restored;
}

} // namespace lumivelle
