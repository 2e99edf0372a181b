/*
 * Ties the reader's tabs to the stored versions of their files: it queues snapshots, shows the
 * history of a tab in a dialog, previews a version, and restores one or opens it as a copy.
 * ShowHistoryAsync drives the main path: CreateHistoryDialogAsync gathers the versions and the
 * state of the working copy, the dialog leaves the user's choice in its model, and
 * ApplyHistoryActionAsync carries it out after the dialog has closed. The controller and the tab
 * can be destroyed while a coroutine waits, so they are held in QPointers and tested again
 * afterwards, and what is needed regardless is copied into locals before the first wait.
 */
#include "app/Versions/VersionsController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/IEditPipeline.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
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
#include "ui/UiDispatcher.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace lumivelle::versions {

namespace {

using quorin::core::filesystem::AtomicFileWriter;
using quorin::core::filesystem::FileHistoryStore;
using quorin::localization::Localizer;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::commands::Async;
using quorin::ui::shell::NotificationSeverity;
using reader::PdfTabViewModel;

constexpr int maxVersionsPerDocument = 100;
// In bytes, 256 MiB: room for four snapshots of the largest size PdfVersionHistory keeps (64 MiB
// each). Both limits go to the FileHistoryStore that VersionHistory makes.
constexpr qint64 maxHistoryBytes = 268'435'456;
constexpr int previewPageCount = 6;
// The box in pixels that each preview page is fitted into.
constexpr int previewWidth = 360;
constexpr int previewHeight = 520;

// Writes bytes to a new file at path; an existing file is never replaced.
QCoro::Task<> WriteNewFileAsync(QString path, QByteArray bytes)
{
    // The work runs on a pool thread, so the lambda holds its own path and bytes. The last
    // argument, false, is what forbids replacing an existing file.
    co_await quorin::core::RunOnPool([path, bytes] { AtomicFileWriter::WriteAllBytes(path, bytes, false); });
}

// The short hash and size of the file a tab shows; an empty hash and 0 when it cannot be read, so the
// dialog still opens.
struct CurrentState {
    QString Hash;
    qint64 Size = 0;
};

// Reads and hashes the whole file, so CreateHistoryDialogAsync runs it on the pool rather than on
// the UI thread.
CurrentState ReadCurrentState(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own: after a read error it returns what it got so far.
    // Without this test the hash and size of a fragment would pass for those of the file.
    if (file.error() != QFileDevice::NoError) {
        return {};
    }
    return {FileHistoryStore::HashOf(bytes), bytes.size()};
}

// The reader's preview for the dialog, which may outlive the reader: then nothing is shown.
QCoro::Task<std::optional<PdfVersionPreview>> PreviewThrough(
    QPointer<VersionsController> reader, QByteArray bytes, std::optional<QString> password)
{
    if (!reader) {
        co_return std::nullopt;
    }
    // The reader is needed only to start: PreviewAsync takes what it uses from the controller
    // before its first wait, so the reader may go while the preview is still running.
    co_return co_await reader->PreviewAsync(std::move(bytes), std::move(password));
}

} // namespace

VersionsController::VersionsController(reader::DocumentContext &document, Opener open, QObject *parent)
    : FeatureController(this, parent)
    , m_document(document)
    , m_open(std::move(open))
{
    Declare({
        {"showHistoryCommand", "pdf.history", "pdf.cmd.history", nullptr, nullptr, {},
            Async([this] { return ShowHistoryAsync(); })},
    });
}

const std::shared_ptr<PdfVersionHistory> &VersionsController::VersionHistory()
{
    // A history handed over by ShareVersionHistory is already set here and is used as it is.
    // Sharing must therefore come before the first use, or this reader makes a history with a
    // queue of its own.
    if (!m_versionHistory) {
        // The history tells its first failed snapshot on its own thread; the notice is shown on the UI
        // thread, once for the run (a reader in another window shares this history).
        m_versionHistory = std::make_shared<PdfVersionHistory>(
            std::make_shared<FileHistoryStore>(
                m_document.Services().Paths().History(), maxVersionsPerDocument, maxHistoryBytes),
            m_document.Services().CreateLogger(QStringLiteral("PdfVersionHistory")),
            [self = QPointer(this)](const QString &reason) {
                quorin::ui::PostToUiThread(
                    [self, reason] {
                        // Tested here and not in the handler: the controller lives on the UI
                        // thread, so only there can it not vanish between the test and the call to
                        // Notify.
                        if (self) {
                            const Localizer &texts = Localizer::Current();
                            self->m_document.Notify(NotificationSeverity::Warning,
                                texts.Get(QStringLiteral("pdf.history.notKept.title")),
                                texts.Format(QStringLiteral("pdf.history.notKept"), {reason}));
                        }
                    },
                    QStringLiteral("telling that versions are not kept"));
            });
    }
    return m_versionHistory;
}

void VersionsController::QueueSnapshot(const QString &userFile, const QString &content, PdfHistoryReason reason)
{
    // The application's own files (working copies, new documents, opened version copies) have no history.
    if (!m_document.IsAppFile(userFile)) {
        // Does not wait for the store, but the second link to a working copy is attempted before
        // Snapshot returns, so once that link exists the caller may delete content.
        VersionHistory()->Snapshot(userFile, content, reason);
    }
}

QCoro::Task<> VersionsController::ShowHistoryAsync()
{
    // The tab is settled here: selecting another one while the dialog is open does not change
    // which document the action applies to.
    QPointer<PdfTabViewModel> tab(m_document.SelectedTab());
    if (!tab) {
        co_return;
    }
    QPointer self(this);
    const std::unique_ptr<PdfHistoryDialogViewModel> model = co_await CreateHistoryDialogAsync(tab);
    // No model means that the tab shows an application file or was closed while the versions were
    // being listed.
    if (!self || !model) {
        co_return;
    }
    if (m_presentHistory) {
        co_await m_presentHistory(model.get());
    } else {
        quorin::ui::services::IDialogService &dialogs = m_document.Services().Dialogs();
        co_await versions::PdfHistoryDialogWindow::ShowAsync(
            tooldialogs::ToolDialogWindow::MainWindowEngine(dialogs), dialogs, model.get());
    }
    // The dialog has closed by now, so the model's action is final. The model is owned by this
    // coroutine and outlives the action that reads its bytes.
    if (self && tab) {
        co_await ApplyHistoryActionAsync(model.get(), tab);
    }
}

QCoro::Task<std::unique_ptr<PdfHistoryDialogViewModel>> VersionsController::CreateHistoryDialogAsync(
    PdfTabViewModel *tab)
{
    QPointer<PdfTabViewModel> guarded(tab != nullptr ? tab : m_document.SelectedTab());
    if (!guarded || m_document.IsAppFile(guarded->Path())) {
        co_return std::unique_ptr<PdfHistoryDialogViewModel>();
    }
    QPointer self(this);
    // A copy of the shared pointer, not the reference VersionHistory returns: that refers to a
    // member of the controller, which may be gone after the wait below.
    const std::shared_ptr<PdfVersionHistory> history = VersionHistory();
    const QString path = guarded->Path();
    const QString workingPath = guarded->WorkingPath();
    // The listing queues behind the snapshots already asked for, so a version queued just before
    // the dialog opens is in the list.
    const std::vector<quorin::core::filesystem::HistoryEntry> versions = co_await history->ListAsync(path);
    const CurrentState current
        = co_await quorin::core::RunOnPool([workingPath] { return ReadCurrentState(workingPath); });
    if (!self || !guarded) {
        co_return std::unique_ptr<PdfHistoryDialogViewModel>();
    }
    // Versions of an encrypted document are stored as they were read: they open with its password.
    const std::optional<QString> password = guarded->Document().Password();
    // The model gets the password by value and the reader as a QPointer, so its preview function
    // can still be called after the controller is gone and then yields nothing.
    co_return std::make_unique<PdfHistoryDialogViewModel>(history, QFileInfo(path).fileName(), current.Hash,
        guarded->PageCount(), current.Size, versions,
        [self, password](QByteArray bytes) { return PreviewThrough(self, std::move(bytes), password); });
}

QCoro::Task<std::optional<PdfVersionPreview>> VersionsController::PreviewAsync(
    QByteArray bytes, std::optional<QString> password)
{
    // Held here: the page may be gone before the preview ends.
    const std::shared_ptr<quorin::core::ILogger> logger = m_document.Logger();
    const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client = m_document.Client();
    // Only a name so far; the file is written inside the try block, so that a failed write is
    // handled like a failed open.
    const QString temp = m_document.Services().Temp().CreateTempFilePath(QStringLiteral(".pdf"));
    std::shared_ptr<IRemotePdfDocument> document;
    std::optional<PdfVersionPreview> preview;
    try {
        co_await WriteNewFileAsync(temp, std::move(bytes));
        document = co_await client->OpenAsync(temp, password);
        PdfVersionPreview pictures {document->PageCount(), {}};
        const std::vector<quorin::pdfengine::PdfPageSize> sizes = document->PageSizes();
        // The smallest of three limits: a document of 40 pages shows 6, one of 3 pages shows 3.
        // The number of sizes counts too, because sizes is indexed by page in the loop.
        const int shown = std::min({previewPageCount, pictures.PageCount, static_cast<int>(sizes.size())});
        for (int page = 0; page < shown; ++page) {
            // The same pixel size must go to RenderAsync and ToBitmap, since the rendered bytes
            // are turned into a picture by that width and height.
            const QSize pixels
                = PdfTabViewModel::FittedPixels(sizes[static_cast<std::size_t>(page)], previewWidth, previewHeight, 0);
            QByteArray rendered = co_await document->RenderAsync(page, pixels.width(), pixels.height(), 0);
            pictures.Pages.push_back(PdfTabViewModel::ToBitmap(std::move(rendered), pixels.width(), pixels.height()));
        }
        // Set only when every page has been rendered: a failure on the fourth page gives no
        // preview rather than three pages.
        preview = std::move(pictures);
    } catch (const std::exception &error) {
        // Failures of the kinds EditFailures reports are logged and answered with no preview;
        // anything else goes on to the caller.
        if (!reader::EditFailures::IsReported(error)) {
            throw;
        }
        logger->Warning(error, u"Could not preview a PDF version");
    }
    // Disposed of here because C++ allows no co_await inside a catch block. There is no document
    // when the write or the opening failed.
    if (document) {
        co_await document->DisposeAsync();
    }
    // After the disposal, so that the file is not deleted while the document opened from it is
    // still in use.
    reader::EditHistory::Delete(temp);
    co_return preview;
}

QCoro::Task<> VersionsController::ApplyHistoryActionAsync(PdfHistoryDialogViewModel *model, PdfTabViewModel *tab)
{
    if (model == nullptr || tab == nullptr || !model->SelectedBytes() || !model->SelectedItem()) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    switch (model->Action()) {
    case PdfHistoryAction::Restore: {
        if (!m_document.IsOpen(tab)) {
            co_return; // closed while the dialog was open
        }
        // Waited for, so that the present content has been read before the restore replaces it.
        // SnapshotAsync also completes when the store could not keep the version, so a full disk
        // does not prevent the restore.
        co_await VersionHistory()->SnapshotAsync(tab->Path(), tab->WorkingPath(), PdfHistoryReason::BeforeRestore);
        if (!self || !guarded || !m_document.IsOpen(guarded)) {
            co_return;
        }
        const bool restored = co_await RestoreAsync(guarded, *model->SelectedBytes());
        // Only success is announced here; RestoreAsync has already notified the user of a failure
        // it caught.
        if (self && restored) {
            const Localizer &texts = Localizer::Current();
            m_document.Notify(NotificationSeverity::Success, texts.Get(QStringLiteral("pdf.history.restored")),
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

// The tab is used only for its file name and only before the first wait, so it needs no guard
// here.
QCoro::Task<> VersionsController::OpenVersionCopyAsync(const PdfHistoryDialogViewModel &model, PdfTabViewModel *tab)
{
    // A private folder of its own, so the copy keeps its readable name beside nothing else.
    const QString folder
        = QDir(m_document.Services().Temp().Root()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    quorin::core::CreatePrivateFolder(folder);
    // The version's time in local time, with a dot between hours and minutes because a colon is
    // not allowed in file names everywhere: 14:05 becomes 14.05.
    const QString time
        = quorin::core::Format::DateTime(model.SelectedItem()->Entry.Time.toLocalTime(), u"yyyy-MM-dd HH.mm");
    // completeBaseName drops only the last suffix, so "report.v2.pdf" contributes "report.v2". The
    // result is sanitized as a whole, since the translated pattern can also bring characters that
    // a file name cannot have.
    const QString name = quorin::core::filesystem::OutputPathResolver::SanitizeFileName(
        Localizer::Current().Format(
            QStringLiteral("pdf.history.copyName"), {QFileInfo(tab->Path()).completeBaseName(), time})
        + QStringLiteral(".pdf"));
    const QString path = QDir(folder).filePath(name);
    QPointer self(this);
    co_await WriteNewFileAsync(path, *model.SelectedBytes());
    // m_open is a member, so it may be called only while the controller is alive.
    if (self) {
        co_await m_open(path);
    }
}

QCoro::Task<bool> VersionsController::RestoreAsync(PdfTabViewModel *tab, QByteArray bytes)
{
    if (!m_document.IsOpen(tab)) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    // The version goes into a new file; the present working copy is not overwritten, so the change
    // can be undone.
    const QString workingCopy = m_document.Services().WorkFolder().NewFilePath(QStringLiteral(".pdf"));
    // Shared ownership: the history can still be put right below when the tab is closed during a
    // wait.
    const std::shared_ptr<reader::EditHistory> history = tab->SharedHistory();
    const QString userFile = tab->Path();
    // Versions of an encrypted document are stored as they were read: they open with its password.
    const std::optional<QString> password = tab->Document().Password();
    // Held here: the reader may be gone once the copy is written.
    const std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client = m_document.Client();
    std::exception_ptr failure;
    // Tells the clean-up whether the history already holds the working copy. It is set only after
    // Push has returned, so a Push that throws counts as not pushed.
    bool pushed = false;
    bool restored = false;
    try {
        co_await WriteNewFileAsync(workingCopy, std::move(bytes));
        std::shared_ptr<IRemotePdfDocument> opened = co_await client->OpenAsync(workingCopy, password);
        // The tab closed during the write or the opening: nothing has been pushed yet, so
        // disposing of the document and deleting its file undoes everything, and no notice is
        // shown.
        if (!self || !guarded || !m_document.IsOpen(guarded)) {
            co_await opened->DisposeAsync();
            reader::EditHistory::Delete(workingCopy);
            co_return false;
        }
        history->Push(workingCopy);
        pushed = true;
        QueueSnapshot(userFile, workingCopy, PdfHistoryReason::Change);
        // Stays on the current page where the version has it: from page 12, a version of 8 pages
        // shows page 8 and one of 20 shows page 12. Read before opened is moved away below.
        const int page = std::min(opened->PageCount(), guarded->CurrentPage());
        restored = co_await m_document.Editing().ReplaceAsync(guarded, std::move(opened), page, nullptr, false);
        // A replacement can be declined without an exception; the entry pushed above is then taken
        // back, so the history does not name a copy that the tab never showed.
        if (!restored) {
            history->DiscardLast();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The history is repaired before the failure is looked at, because MessageOrRethrow may
        // throw and skip the rest. This needs neither the controller nor the tab.
        history->DropFailed(pushed, workingCopy);
        const QString message = reader::EditFailures::MessageOrRethrow(failure);
        if (self) {
            m_document.Notify(
                NotificationSeverity::Error, Localizer::Current().Get(QStringLiteral("pdf.edit.failed")), message);
            // The history has just been altered, so the edit state is announced again.
            m_document.Editing().RaiseEditState();
        }
    }
    co_return restored;
}

} // namespace lumivelle::versions
