// Writing new files from a tab: Save As, extracting pages and splitting. The opened file and the working
// copies of open tabs are never targets, and every written file is reopened to verify it before it is
// moved into place, so that a file that fails the check never lands at the target.

#include "app/Editing/EditingController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/EditHistory.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PageOperations/SplitChoice.h"
#include "app/Reader/PdfTabViewModel.h"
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

namespace lumivelle::editing {

namespace {

using quorin::core::filesystem::AtomicFileWriter;
using quorin::localization::Localizer;
using quorin::pdfengine::worker::IRemotePdfDocument;
using quorin::ui::commands::WhileAlive;
using quorin::ui::services::PdfFilter;
using reader::PdfTabViewModel;

constexpr qint64 copyBufferSize = 81920;

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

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
        if (stop.stop_requested()) {
            throw quorin::core::OperationCanceledException();
        }
        const QByteArray chunk = input.read(copyBufferSize);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            throw quorin::core::IOException(QStringLiteral("The document could not be read."));
        }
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
    return [client, password, pageCount](QString written) -> QCoro::Task<> {
        const std::shared_ptr<IRemotePdfDocument> opened = co_await client->OpenAsync(written, password);
        const int pages = opened->PageCount();
        co_await opened->DisposeAsync();
        if (pages != pageCount) {
            throw reader::EditFailures::VerifyFailed();
        }
    };
}

} // namespace

QCoro::Task<> EditingController::SaveTabAsAsync(PdfTabViewModel *tab)
{
    if (!m_document.IsOpen(tab)) {
        co_return;
    }
    m_document.SelectTab(tab);
    (void)co_await SaveAsAsync(tab);
}

QCoro::Task<bool> EditingController::SaveAsAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr || m_document.IsBusy()) {
        co_return false;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const QString suffix
        = tab->IsNew() ? QString() : (tab->IsModified() ? QStringLiteral("-edited") : QStringLiteral("-copy"));
    const QString name = StemOf(tab->Path()) + suffix + QStringLiteral(".pdf");
    const std::optional<QString> path = co_await WhileAlive(this,
        m_document.Services().Dialogs().SaveFileAsync(
            Localizer::Current().Get(QStringLiteral("pdf.reader.saveAs.title")), name, PdfFilter()));
    if (!guarded || !path) {
        co_return false;
    }
    co_return co_await SaveToAsync(guarded, *path);
}

QCoro::Task<bool> EditingController::SaveToAsync(PdfTabViewModel *tab, QString path)
{
    if (tab == nullptr || m_document.IsBusy() || !m_document.IsOpen(tab) || !AcceptOutput(path)) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    if (tab->History().IsOpenedProtected() && tab->History().IsModified()) {
        // The engine writes working copies without encryption: say so before the copy leaves the
        // application's own folder.
        const bool accepted = co_await WhileAlive(this,
            m_document.Services().Dialogs().ConfirmAsync(
                texts.Get(QStringLiteral("pdf.reader.saveAs.unprotected.title")),
                texts.Format(QStringLiteral("pdf.reader.saveAs.unprotected"), {FileNameOf(tab->Path())}),
                texts.Get(QStringLiteral("pdf.reader.saveAs.unprotected.save")),
                texts.Get(QStringLiteral("common.cancel"))));
        if (!guarded || !accepted || m_document.IsBusy()) {
            co_return false;
        }
    }
    const std::optional<reader::DocumentContext::Change> running
        = m_document.TryBeginChange(texts.Get(QStringLiteral("pdf.org.working")));
    const std::shared_ptr<reader::EditHistory> oldHistory = tab->SharedHistory();
    try {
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
                true, {}, PageCountCheck(m_document.Client(), password, tab->PageCount())));
        // Opened again at its own path: the tab's document must name the saved file.
        std::shared_ptr<IRemotePdfDocument> opened = co_await m_document.Client()->OpenAsync(path, password);
        if (!self || !guarded || !m_document.IsOpen(guarded)) {
            co_await opened->DisposeAsync();
            co_return false;
        }
        PdfTabViewModel *saved = CreateTab(std::move(opened), std::nullopt, nullptr);
        saved->CopyViewFrom(*guarded, guarded->CurrentPage());
        saved->SetIsNew(false);
        co_await SwapTabAsync(guarded, saved);
    } catch (...) {
        if (self) {
            ReportError(texts.Format(QStringLiteral("pdf.org.saveFailed"), {FileNameOf(path)}),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return false;
    }
    // Undo does not reach back across a save.
    oldHistory->DeleteWorkingCopies();
    if (!self) {
        co_return true;
    }
    m_services.RecordSaved(path);
    m_services.Snapshot(path, path, true);
    if (m_document.Services().Shell() != nullptr) {
        m_document.Services().Shell()->NotifySaved(
            texts.Format(QStringLiteral("pdf.org.saved"), {FileNameOf(path)}), path, QFileInfo(path).absolutePath());
    }
    RaiseEditState();
    co_return true;
}

QCoro::Task<std::optional<QString>> EditingController::WritePagesAsync(
    PdfTabViewModel *tab, QString path, std::vector<int> pages, bool overwriteAllowed)
{
    if (tab == nullptr || m_document.IsBusy() || !AcceptOutput(path)) {
        co_return std::nullopt;
    }
    QPointer self(this);
    const std::optional<reader::DocumentContext::Change> running
        = m_document.TryBeginChange(Localizer::Current().Get(QStringLiteral("pdf.org.working")));
    try {
        const int count = static_cast<int>(pages.size());
        co_await WhileAlive(this,
            AtomicFileWriter::WriteAsync(
                path,
                [client = m_document.Client(), source = tab->SharedDocument(), plan = reader::PagePlans::Pick(pages)](
                    QIODevice &output, std::stop_token stop) -> QCoro::Task<> {
                    (void)co_await client->ComposeAsync({source}, plan, {}, &output, stop);
                },
                overwriteAllowed, {}, PageCountCheck(m_document.Client(), tab->Document().Password(), count)));
    } catch (...) {
        if (self) {
            ReportError(Localizer::Current().Format(QStringLiteral("pdf.org.saveFailed"), {FileNameOf(path)}),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<> EditingController::ExtractPagesAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    const std::optional<QString> path = co_await WhileAlive(this,
        m_document.Services().Dialogs().SaveFileAsync(texts.Get(QStringLiteral("pdf.org.extract.title")),
            StemOf(tab->Path()) + QStringLiteral("-extract.pdf"), PdfFilter()));
    if (!guarded || !path) {
        co_return;
    }
    const std::vector<int> pages = TargetPages(*guarded);
    const std::optional<QString> written = co_await WhileAlive(this, WritePagesAsync(guarded, *path, pages, true));
    if (written && m_document.Services().Shell() != nullptr) {
        m_document.Services().Shell()->NotifySaved(
            texts.Format(QStringLiteral("pdf.org.saved"), {FileNameOf(*written)}), *written,
            texts.Plural(QStringLiteral("pdf.org.pages"), qint64(pages.size())));
    }
}

QCoro::Task<> EditingController::SplitAsync()
{
    PdfTabViewModel *tab = m_document.SelectedTab();
    if (tab == nullptr) {
        co_return;
    }
    QPointer<PdfTabViewModel> guarded(tab);
    const std::optional<QString> folder = co_await WhileAlive(this,
        m_document.Services().Dialogs().OpenFolderAsync(
            Localizer::Current().Get(QStringLiteral("pdf.org.split.folder"))));
    if (!guarded || !folder) {
        co_return;
    }
    (void)co_await SplitToAsync(guarded, *folder);
}

QCoro::Task<QStringList> EditingController::SplitToAsync(PdfTabViewModel *tab, QString folder)
{
    if (tab == nullptr) {
        co_return {};
    }
    namespace Output = quorin::core::filesystem::OutputPathResolver;
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const std::vector<std::vector<int>> groups = SplitGroups(*tab);
    const int count = static_cast<int>(groups.size());
    const QString stem = StemOf(tab->Path());
    QStringList written;
    for (int part = 0; part < count; ++part) {
        const QString name = Output::SanitizeFileName(reader::PagePlans::SplitPartName(stem, part + 1, count));
        // Auto-rename: an existing file is never replaced, the part takes the next free name.
        const QString target
            = Output::Resolve(QDir(folder).filePath(name), quorin::core::filesystem::CollisionPolicy::AutoRename).Path;
        const std::optional<QString> path = co_await WritePagesAsync(guarded, target, groups.at(part), false);
        if (!self || !guarded || !path) {
            co_return written;
        }
        written.append(*path);
    }
    if (m_document.Services().Shell() != nullptr) {
        m_document.Services().Shell()->NotifySavedFolder(
            Localizer::Current().Plural(QStringLiteral("pdf.org.splitDone"), count), folder);
    }
    co_return written;
}

std::vector<std::vector<int>> EditingController::SplitGroups(const PdfTabViewModel &tab) const
{
    return m_split->Groups(tab.PageCount(), m_selectedPages);
}

} // namespace lumivelle::editing
