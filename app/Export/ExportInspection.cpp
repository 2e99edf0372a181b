// The document report and what it does for the tab it was made for: extracting pictures and
// attachments into new folders and the structure check (the repaired copy is a document tool).

#include "app/Export/ExportController.h"

#include "app/Export/ToolDialogs.h"
#include "app/Inspection/InspectViewModel.h"
#include "app/Reader/DocumentContext.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/PdfTabViewModel.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfToolArgs.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/localization/Localizer.h"
#include "ui/commands/Outcome.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace lumivelle::exporting {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfInspection;
using quorin::pdfengine::PdfStructureCheck;
using quorin::pdfengine::worker::PdfFileArgs;
using quorin::pdfengine::worker::PdfFolderArgs;
using quorin::ui::commands::Caught;
using quorin::ui::commands::Outcome;
using quorin::ui::commands::WhileAlive;
using reader::PdfTabViewModel;

// The first free name of "name", "name (2)", "name (3)" … in parent, free of files and folders alike.
QString UniqueFolder(const QString &parent, const QString &name)
{
    const QDir folder(parent);
    QString candidate = folder.filePath(name);
    // Counts from 2 because the plain name is the first: with "Images" and "Images (2)" taken the
    // result is "Images (3)". The name is only chosen here; the folder is not created.
    for (int number = 2; QFileInfo::exists(candidate); ++number) {
        candidate = folder.filePath(QStringLiteral("%1 (%2)").arg(name).arg(number));
    }
    return candidate;
}

} // namespace

// Fetches the report first and opens the dialog only when that has worked and the tab still
// exists. The dialog's actions call back into ExtractAsync, CheckStructureAsync and the Repair
// hook.
QCoro::Task<> ExportController::InspectAsync()
{
    QPointer<PdfTabViewModel> tab = m_document.SelectedTab();
    if (!tab) {
        co_return;
    }
    std::optional<reader::DocumentContext::Change> running
        = m_document.TryBeginChange(Localizer::Current().Get(QStringLiteral("pdf.inspect.working")));
    const Outcome<PdfInspection> report = co_await WhileAlive(this,
        Caught(tab->SharedDocument()->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Inspect>(
            PdfFileArgs {tab->WorkingPath(), {}, {}})));
    // Ended before the dialog opens, so the change does not last for as long as the user keeps the
    // report on screen.
    running.reset();
    // Tested before the tab, so a failure is reported even when the tab was closed in the
    // meantime.
    if (report.Failure) {
        ReportError(QStringLiteral("pdf.inspect.failed"), report.Failure);
        co_return;
    }
    if (!tab) {
        co_return;
    }
    // The actions stay bound to this tab, whichever tab is selected while the report is open; a tab
    // closed meanwhile makes them do nothing.
    QPointer self(this);
    // Builds one action per extraction tool. The captured char pointers are string literals and so
    // stay valid, and self and tab are tested when the action runs, not when the report is made.
    const auto extract = [self, tab](const char *tool, const char *folderKey, const char *doneKey) {
        return [self, tab, tool, folderKey, doneKey]() -> QCoro::Task<> {
            if (self && tab) {
                (void)co_await self->ExtractAsync(tab, QString::fromLatin1(tool), QString::fromLatin1(folderKey),
                    QString::fromLatin1(doneKey), std::nullopt);
            }
        };
    };
    // report.Value is set here because the failure case has returned. The model lives in this
    // coroutine's frame until the dialog has ended.
    conversion::InspectViewModel model(
        tab->FileName(), *report.Value, extract("extract-images", "pdf.inspect.imagesFolder", "pdf.inspect.imagesDone"),
        extract("extract-attachments", "pdf.inspect.attachmentsFolder", "pdf.inspect.attachmentsDone"),
        [self, tab]() -> QCoro::Task<std::optional<PdfStructureCheck>> {
            // A closed tab gives the same empty result as a failed check, but without an error
            // notice.
            if (!self || !tab) {
                co_return std::nullopt;
            }
            co_return co_await self->CheckStructureAsync(tab);
        },
        [self, tab]() -> QCoro::Task<> {
            if (self && tab) {
                co_await self->m_hooks.Repair(tab);
            }
        });
    co_await m_hooks.PresentDialog(&model, ToolDialogs::InspectView);
}

// An empty list is returned when the user cancels, the tab closes, the extraction fails or there
// is nothing to extract; the notices tell these cases apart.
QCoro::Task<QStringList> ExportController::ExtractAsync(
    PdfTabViewModel *tab, QString tool, QString folderKey, QString doneKey, std::optional<QString> parent)
{
    // Needed because the folder picker can outlast the tab. The raw pointer is used only between
    // the test below and the next await, where the tab cannot go away.
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    // A caller that passes parent skips the picker.
    if (!parent) {
        parent = co_await WhileAlive(this,
            m_document.Services().Dialogs().OpenFolderAsync(texts.Get(QStringLiteral("pdf.inspect.chooseFolder"))));
    }
    if (!guarded || !parent) {
        co_return {};
    }
    // "Report.v2.pdf" gives the stem "Report.v2" before cleaning. The stem goes into the folder's
    // name and is also handed to the tool.
    const QString stem
        = quorin::core::filesystem::OutputPathResolver::SanitizeFileName(QFileInfo(tab->Path()).completeBaseName());
    const QString folder = UniqueFolder(*parent, texts.Format(folderKey, {stem}));
    const PdfFolderArgs args {folder, stem};
    // The shared document is held by the coroutine, so the extraction can finish after the tab has
    // closed.
    const auto document = tab->SharedDocument();
    // The tool is a template argument and must be known at compile time, so the run-time name
    // picks between two instances. Any name other than that of ExtractImages runs the attachment
    // extraction.
    const Outcome<QStringList> extracted = co_await WhileAlive(this,
        Caught(tool == QLatin1String(quorin::pdfengine::worker::PdfToolCatalog::ExtractImages::Name)
                ? document->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::ExtractImages>(args)
                : document->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::ExtractAttachments>(args)));
    if (extracted.Failure) {
        // The folder made for this extraction goes when nothing reached it.
        TryDeleteEmpty(folder);
        ReportError(QStringLiteral("pdf.inspect.failed"), extracted.Failure);
        co_return {};
    }
    const QStringList &paths = *extracted.Value;
    quorin::ui::shell::ShellViewModel *shell = m_document.Services().Shell();
    // Finding nothing is a success, not a failure: the empty folder is removed and an information
    // notice is shown instead of an error.
    if (paths.isEmpty()) {
        TryDeleteEmpty(folder);
        if (shell != nullptr) {
            shell->Notify(quorin::ui::shell::NotificationSeverity::Info,
                texts.Get(QStringLiteral("pdf.inspect.nothing")), QString());
        }
    } else if (shell != nullptr) {
        // The plural form follows the number of files written, and the notice points at the folder
        // rather than at one file.
        shell->NotifySavedFolder(texts.Plural(doneKey, paths.size()), folder, folder);
    }
    co_return paths;
}

// A missing folder is an ordinary case, since an extraction can fail before it has made one. Files
// that were already written keep the folder in place.
void ExportController::TryDeleteEmpty(const QString &folder)
{
    QDir dir(folder);
    // rmdir removes only an empty folder; a failure leaves the folder as it is.
    if (dir.exists() && dir.isEmpty()) {
        (void)QDir().rmdir(folder);
    }
}

QCoro::Task<std::optional<PdfStructureCheck>> ExportController::CheckStructureAsync(PdfTabViewModel *tab)
{
    // The check runs through the worker client and not through the tab's open document, so it is
    // given the path and the password; a document without a password passes an empty string.
    const Outcome<PdfStructureCheck> check = co_await WhileAlive(this,
        Caught(m_document.Client()->RunToolAsync<quorin::pdfengine::worker::PdfToolCatalog::Check>(
            PdfFileArgs {tab->WorkingPath(), tab->Document().Password().value_or(QString()), {}})));
    if (check.Failure) {
        ReportError(QStringLiteral("pdf.inspect.failed"), check.Failure);
    }
    // After a failure Value is empty, so the same return serves both outcomes.
    co_return check.Value;
}

} // namespace lumivelle::exporting
