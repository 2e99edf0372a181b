// Writing new files from a tab: Save As, extracting pages and splitting. The opened file and the working
// copies of open tabs are never targets, and every written file is reopened to verify it before it is
// moved into place, so that a file that fails the check never lands at the target.

#include "app/Reader/EditHistory.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Versions/PdfVersionHistory.h"
#include "app/Versions/VersionsController.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/Errors.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/AtomicFileWriter.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace lumivelle {

namespace {

using quorin::core::filesystem::AtomicFileWriter;
using quorin::localization::Localizer;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::commands::WhileAlive;
using quorin::ui::services::PdfFilter;
using reader::PdfTabViewModel;

// Bytes read per step in CopyFile, and so also how often it looks at a stop request. A file of
// 200000 bytes takes three reads: 81920, 81920 and 36160.
constexpr qint64 copyBufferSize = 81920;

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Only the last suffix is cut, so "report.v2.pdf" gives "report.v2" and dots inside the name
// survive.
QString StemOf(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

// Copies the file at source into output, chunk by chunk; runs on a pool thread.
void CopyFile(const QString &source, QIODevice &output, const std::stop_token &stop)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        throw quorin::core::IOException(QStringLiteral("The document could not be read."));
    }
    while (!input.atEnd()) {
        // Looked at before each chunk, so a cancelled copy does at most one more read and write.
        // It leaves by exception, so a partial copy is not taken for a finished one.
        if (stop.stop_requested()) {
            throw quorin::core::OperationCanceledException();
        }
        const QByteArray chunk = input.read(copyBufferSize);
        // An empty chunk can mean the end of the file or a failed read; the error state of the
        // device tells the two apart.
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            throw quorin::core::IOException(QStringLiteral("The document could not be read."));
        }
        // write returns -1 on failure and may also take fewer bytes than offered. Comparing with
        // the chunk size catches both.
        if (output.write(chunk) != chunk.size()) {
            throw quorin::core::IOException(QStringLiteral("The copy could not be written."));
        }
    }
}

// Checks what was just written, before it is moved into place: it must open and have the page count
// expected. A file that fails is never left at the target.
quorin::core::filesystem::AtomicFileWriter::Verifier PageCountCheck(
    std::shared_ptr<quorin::pdfengine::worker::IPdfWorkerClient> client, std::optional<QString> password, int pageCount)
{
    // Everything is captured by value because the check runs only after PageCountCheck has
    // returned. The shared pointer keeps the worker client alive until then.
    return [client, password, pageCount](QString written) -> QCoro::Task<> {
        const std::shared_ptr<IRemotePdfDocument> opened = co_await client->OpenAsync(written, password);
        // The count is read while the document is still open, and the document is closed before
        // the comparison, so a mismatch does not leave it open in the worker.
        const int pages = opened->PageCount();
        co_await opened->DisposeAsync();
        if (pages != pageCount) {
            throw reader::EditFailures::VerifyFailed();
        }
    };
}

} // namespace

QCoro::Task<> ReaderPageViewModel::SaveTabAsAsync(PdfTabViewModel *tab)
{
    if (!IsOpen(tab)) {
        co_return;
    }
    // The tab becomes the selected one before the dialog opens and stays selected when the user
    // cancels.
    SetSelectedDocument(tab);
    (void)co_await SaveAsAsync(tab);
}

// Asks for a target and hands it to SaveToAsync, which repeats the tab and busy checks because
// time passes while the dialog is open. False stands for a cancelled dialog as well as for a save
// that did not go through.
QCoro::Task<bool> ReaderPageViewModel::SaveAsAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr || IsBusy()) {
        co_return false;
    }
    // The page and the tab can both be deleted while the dialog is open. The guarded pointers then
    // read null, where plain ones would dangle.
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    // Being new comes before being modified. For "plan.pdf" the dialog suggests "plan.pdf" for a
    // new document, "plan-edited.pdf" for a changed one and "plan-copy.pdf" otherwise.
    const QString suffix
        = tab->IsNew() ? QString() : (tab->IsModified() ? QStringLiteral("-edited") : QStringLiteral("-copy"));
    const QString name = StemOf(tab->Path()) + suffix + QStringLiteral(".pdf");
    const std::optional<QString> path = co_await Context().Dialogs().SaveFileAsync(
        Localizer::Current().Get(QStringLiteral("pdf.reader.saveAs.title")), name, PdfFilter());
    if (!self || !guarded || !path) {
        co_return false;
    }
    co_return co_await SaveToAsync(guarded, *path);
}

// Copies the tab's working file to the path, opens the result and puts a new tab for it in place
// of the old one. True means that the file was saved and the tabs were swapped, even if the page
// is gone by then. False can also come back after the file was written, when the page or the tab
// closed before the swap.
QCoro::Task<bool> ReaderPageViewModel::SaveToAsync(PdfTabViewModel *tab, QString path)
{
    if (tab == nullptr || IsBusy() || !IsOpen(tab) || !AcceptOutput(path)) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    if (tab->History().IsOpenedProtected() && tab->History().IsModified()) {
        // The engine writes working copies without encryption: say so before the copy leaves the
        // application's own folder.
        const bool accepted = co_await Context().Dialogs().ConfirmAsync(
            texts.Get(QStringLiteral("pdf.reader.saveAs.unprotected.title")),
            texts.Format(QStringLiteral("pdf.reader.saveAs.unprotected"), {FileNameOf(tab->Path())}),
            texts.Get(QStringLiteral("pdf.reader.saveAs.unprotected.save")),
            texts.Get(QStringLiteral("common.cancel")));
        // The busy state is asked again because another action may have started while the question
        // was open.
        if (!self || !guarded || !accepted || IsBusy()) {
            co_return false;
        }
    }
    SetBusyText(texts.Get(QStringLiteral("pdf.org.working")));
    SetIsBusy(true);
    // Clears the busy state on every way out, exceptions included. It holds a guarded pointer
    // because this coroutine can still be running after the page is deleted.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    // Taken before the swap, because the old tab may be gone afterwards while its working copies
    // still have to be deleted. The shared pointer keeps the history alive until then.
    const std::shared_ptr<reader::EditHistory> oldHistory = tab->SharedHistory();
    try {
        // Used twice: by the page count check on the file just written, and to open the file at
        // its final path.
        const std::optional<QString> password = tab->Document().Password();
        // The saved file stays when the reader closes meanwhile; nothing is shown of it then.
        co_await WhileAlive(this,
            AtomicFileWriter::WriteAsync(
                path,
                [source = tab->WorkingPath()](QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                    // The output lives until the writer's task ends, which awaits this copy.
                    co_await quorin::core::RunOnPool(
                        [source, device = &output, stop] { CopyFile(source, *device, stop); });
                },
                true, {}, PageCountCheck(m_shared->Client(), password, tab->PageCount())));
        // Opened again at its own path: the tab's document must name the saved file.
        std::shared_ptr<IRemotePdfDocument> opened = co_await m_shared->Client()->OpenAsync(path, password);
        // The file is already in place here and stays. Only the document just opened has to be
        // closed, since no tab will take it over.
        if (!self || !guarded || !IsOpen(guarded)) {
            co_await opened->DisposeAsync();
            co_return false;
        }
        PdfTabViewModel *saved = CreateTab(std::move(opened), std::nullopt, nullptr);
        // The view is copied while the old tab is still there, so this has to come before
        // SwapTabAsync.
        saved->CopyViewFrom(*guarded, guarded->CurrentPage());
        saved->SetIsNew(false);
        co_await SwapTabAsync(guarded, saved);
    } catch (...) {
        // With the page gone there is nowhere to report to, so the exception ends here and the
        // caller only gets false.
        if (self) {
            ReportError(texts.Format(QStringLiteral("pdf.org.saveFailed"), {FileNameOf(path)}),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return false;
    }
    // Undo does not reach back across a save.
    oldHistory->DeleteWorkingCopies();
    // Checked only after the working copies are deleted, so they go even when the page is gone.
    // The result is still true because the file was saved.
    if (!self) {
        co_return true;
    }
    RecordOpened(path);
    m_versions->QueueSnapshot(path, path, versions::PdfHistoryReason::Saved);
    if (Context().Shell() != nullptr) {
        Context().Shell()->NotifySaved(
            texts.Format(QStringLiteral("pdf.org.saved"), {FileNameOf(path)}), path, QFileInfo(path).absolutePath());
    }
    RaiseEditState();
    co_return true;
}

// Composes the chosen pages into a new file and leaves the tab as it is. It returns the path on
// success and nothing when the call was refused or failed; a failure is reported here, so callers
// need not do it. Extracting and splitting both write through it.
QCoro::Task<std::optional<QString>> ReaderPageViewModel::WritePagesAsync(
    PdfTabViewModel *tab, QString path, std::vector<int> pages, bool overwriteAllowed)
{
    if (tab == nullptr || IsBusy() || !AcceptOutput(path)) {
        co_return std::nullopt;
    }
    QPointer self(this);
    SetBusyText(Localizer::Current().Get(QStringLiteral("pdf.org.working")));
    SetIsBusy(true);
    // The guard ends before the caller goes on. SplitToAsync depends on this: its next call would
    // be refused if the page were still busy from the part before.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    try {
        // The written file must have exactly as many pages as were picked: for the pages 0, 2 and
        // 5 the check expects 3.
        const int count = static_cast<int>(pages.size());
        // The tab is read only while these arguments are built, before the first wait. The writer
        // then holds the client and the document through shared pointers, so the tab may close
        // during the write.
        co_await WhileAlive(this,
            AtomicFileWriter::WriteAsync(
                path,
                [client = m_shared->Client(), source = tab->SharedDocument(), plan = reader::PagePlans::Pick(pages)](
                    QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                    (void)co_await client->ComposeAsync({source}, plan, {}, &output, stop);
                },
                overwriteAllowed, {}, PageCountCheck(m_shared->Client(), tab->Document().Password(), count)));
    } catch (...) {
        if (self) {
            ReportError(Localizer::Current().Format(QStringLiteral("pdf.org.saveFailed"), {FileNameOf(path)}),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<> ReaderPageViewModel::ExtractPagesAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> path
        = co_await Context().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.org.extract.title")),
            StemOf(tab->Path()) + QStringLiteral("-extract.pdf"), PdfFilter());
    if (!self || !guarded || !path) {
        co_return;
    }
    // Asked for after the dialog, so the pages are those that apply once the target is chosen. The
    // same list later gives the page count in the notification.
    const std::vector<int> pages = TargetPages(*guarded);
    // Overwriting is allowed here, since the user picked this very path in the save dialog;
    // splitting passes false.
    const std::optional<QString> written = co_await WritePagesAsync(guarded, *path, pages, true);
    if (self && written && Context().Shell() != nullptr) {
        Context().Shell()->NotifySaved(texts.Format(QStringLiteral("pdf.org.saved"), {FileNameOf(*written)}), *written,
            texts.Plural(QStringLiteral("pdf.org.pages"), qint64(pages.size())));
    }
}

QCoro::Task<> ReaderPageViewModel::SplitAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const std::optional<QString> folder = co_await Context().Dialogs().OpenFolderAsync(
        Localizer::Current().Get(QStringLiteral("pdf.org.split.folder")));
    if (!self || !guarded || !folder) {
        co_return;
    }
    (void)co_await SplitToAsync(guarded, *folder);
}

// Writes one file per group, in order, and returns the paths written. It stops at the first part
// that fails or when the page or tab goes away; the parts before it stay on disk and are in the
// returned list.
QCoro::Task<QStringList> ReaderPageViewModel::SplitToAsync(PdfTabViewModel *tab, QString folder)
{
    if (tab == nullptr) {
        co_return {};
    }
    namespace Output = quorin::core::filesystem::OutputPathResolver;
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    // Worked out once before the first write, so a change of selection or split mode during the
    // run does not shift the later parts.
    const std::vector<std::vector<int>> groups = SplitGroups(*tab);
    const int count = static_cast<int>(groups.size());
    const QString stem = StemOf(tab->Path());
    QStringList written;
    for (int part = 0; part < count; ++part) {
        // Parts are counted from zero here but from one in names: the first of three is asked for
        // as part 1 of 3.
        const QString name = Output::SanitizeFileName(reader::PagePlans::SplitPartName(stem, part + 1, count));
        // Auto-rename: an existing file is never replaced, the part takes the next free name.
        const QString target
            = Output::Resolve(QDir(folder).filePath(name), quorin::core::filesystem::CollisionPolicy::AutoRename).Path;
        // Overwriting stays off for the write too, in case another file has taken the name since
        // it was resolved.
        const std::optional<QString> path = co_await WritePagesAsync(guarded, target, groups.at(part), false);
        if (!self || !guarded || !path) {
            co_return written;
        }
        written.append(*path);
    }
    // Reached only when no part failed, so a split that broke off shows no message of success.
    if (Context().Shell() != nullptr) {
        Context().Shell()->NotifySavedFolder(
            Localizer::Current().Plural(QStringLiteral("pdf.org.splitDone"), count), folder);
    }
    co_return written;
}

std::vector<std::vector<int>> ReaderPageViewModel::SplitGroups(const PdfTabViewModel &tab) const
{
    return reader::PagePlans::SplitGroups(tab.PageCount(), m_splitMode, m_splitSize, m_selectedPages);
}

void ReaderPageViewModel::SetSplitMode(reader::SplitMode value)
{
    // Setting the same mode again raises no signal, which keeps a two-way binding from going round
    // in circles.
    if (m_splitMode == value) {
        return;
    }
    m_splitMode = value;
    Q_EMIT SplitModeChanged();
}

void ReaderPageViewModel::SetSplitModeValue(int value)
{
    // The value arrives as a plain number, so it is checked before the cast and ignored when out
    // of range. BeforeSelected serves as the upper bound: a mode added after it would be refused
    // until this line is changed.
    if (value >= 0 && value <= static_cast<int>(reader::SplitMode::BeforeSelected)) {
        SetSplitMode(static_cast<reader::SplitMode>(value));
    }
}

// False is ignored here and in the two setters below. A mode is left only by choosing another one,
// so there is never a state without a mode.
void ReaderPageViewModel::SetSplitEveryN(bool value)
{
    if (value) {
        SetSplitMode(reader::SplitMode::EveryN);
    }
}

void ReaderPageViewModel::SetSplitEachPage(bool value)
{
    if (value) {
        SetSplitMode(reader::SplitMode::EachPage);
    }
}

void ReaderPageViewModel::SetSplitBeforeSelected(bool value)
{
    if (value) {
        SetSplitMode(reader::SplitMode::BeforeSelected);
    }
}

void ReaderPageViewModel::SetSplitSize(std::optional<double> value)
{
    // Two empty values compare equal, so clearing an empty size raises no signal.
    if (m_splitSize == value) {
        return;
    }
    m_splitSize = value;
    Q_EMIT SplitSizeChanged();
}

QVariant ReaderPageViewModel::SplitSizeValue() const
{
    // An unset size becomes an invalid QVariant, which keeps it apart from a size of 0.
    return m_splitSize ? QVariant(*m_splitSize) : QVariant();
}

void ReaderPageViewModel::SetSplitSizeValue(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Null and text that is not a number both clear the size: "12" gives 12.0, "abc" gives no
    // size.
    SetSplitSize(value.isNull() || !ok ? std::nullopt : std::optional(number));
}

} // namespace lumivelle
