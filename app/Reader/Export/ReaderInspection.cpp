// The reader's document report and what it does for the tab it was made for: extracting pictures and
// attachments into new folders and the structure check (the repaired copy is a document tool).

#include "app/Inspection/InspectViewModel.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/Export/ToolDialogs.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "engine/security/PdfSecurity.h"
#include "engine/worker/IPdfWorkerClient.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "engine/worker/PdfToolArgs.h"
#include "platform/core/Errors.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/core/filesystem/TempFileManager.h"
#include "platform/localization/Localizer.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using quorin::pdfengine::PdfInspection;
using quorin::pdfengine::PdfStructureCheck;
using quorin::pdfengine::worker::PdfFileArgs;
using quorin::pdfengine::worker::PdfFolderArgs;
using reader::PdfTabViewModel;

// The first free name of "name", "name (2)", "name (3)" … in parent, free of files and folders alike.
QString UniqueFolder(const QString &parent, const QString &name)
{
    const QDir folder(parent);
    QString candidate = folder.filePath(name);
    for (int number = 2; QFileInfo::exists(candidate); ++number) {
        candidate = folder.filePath(QStringLiteral("%1 (%2)").arg(name).arg(number));
    }
    return candidate;
}

} // namespace

QCoro::Task<> ReaderPageViewModel::InspectAsync()
{
    QPointer self(this);
    QPointer<PdfTabViewModel> tab = SelectedDocument();
    if (!tab) {
        co_return;
    }
    SetBusyText(Localizer::Current().Get(QStringLiteral("pdf.inspect.working")));
    SetIsBusy(true);
    std::optional<PdfInspection> report;
    std::exception_ptr failure;
    try {
        report = co_await tab->SharedDocument()->RunToolAsync<PdfInspection>(
            QStringLiteral("inspect"), PdfFileArgs {tab->WorkingPath(), {}, {}});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    SetIsBusy(false);
    if (failure) {
        ReportError(Localizer::Current().Get(QStringLiteral("pdf.inspect.failed")),
            reader::EditFailures::MessageOrRethrow(failure));
        co_return;
    }
    if (!tab) {
        co_return;
    }
    // The actions stay bound to this tab, whichever tab is selected while the report is open; a tab
    // closed meanwhile makes them do nothing.
    const auto extract = [self, tab](const char *tool, const char *folderKey, const char *doneKey) {
        return [self, tab, tool, folderKey, doneKey]() -> QCoro::Task<> {
            if (self && tab) {
                (void)co_await self->ExtractAsync(tab, QString::fromLatin1(tool), QString::fromLatin1(folderKey),
                    QString::fromLatin1(doneKey), std::nullopt);
            }
        };
    };
    conversion::InspectViewModel model(
        tab->FileName(), *report, extract("extract-images", "pdf.inspect.imagesFolder", "pdf.inspect.imagesDone"),
        extract("extract-attachments", "pdf.inspect.attachmentsFolder", "pdf.inspect.attachmentsDone"),
        [self, tab]() -> QCoro::Task<std::optional<PdfStructureCheck>> {
            if (!self || !tab) {
                co_return std::nullopt;
            }
            co_return co_await self->CheckStructureAsync(tab);
        },
        [self, tab]() -> QCoro::Task<> {
            if (self && tab) {
                (void)co_await self->RepairAsync(tab, std::nullopt);
            }
        });
    co_await PresentToolDialogAsync(&model, reader::ToolDialogs::InspectView);
}

QCoro::Task<QStringList> ReaderPageViewModel::ExtractAsync(
    PdfTabViewModel *tab, QString tool, QString folderKey, QString doneKey, std::optional<QString> parent)
{
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    if (!parent) {
        parent = co_await Context().Dialogs().OpenFolderAsync(texts.Get(QStringLiteral("pdf.inspect.chooseFolder")));
    }
    if (!self || !guarded || !parent) {
        co_return {};
    }
    const QString stem
        = quorin::core::filesystem::OutputPathResolver::SanitizeFileName(QFileInfo(tab->Path()).completeBaseName());
    const QString folder = UniqueFolder(*parent, texts.Format(folderKey, {stem}));
    QStringList paths;
    std::exception_ptr failure;
    try {
        paths = co_await tab->SharedDocument()->RunToolAsync<QStringList>(tool, PdfFolderArgs {folder, stem});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return {};
    }
    if (failure) {
        // The folder made for this extraction goes when nothing reached it.
        TryDeleteEmpty(folder);
        ReportError(texts.Get(QStringLiteral("pdf.inspect.failed")), reader::EditFailures::MessageOrRethrow(failure));
        co_return {};
    }
    quorin::ui::shell::ShellViewModel *shell = Context().Shell();
    if (paths.isEmpty()) {
        TryDeleteEmpty(folder);
        if (shell != nullptr) {
            shell->Notify(quorin::ui::shell::NotificationSeverity::Info,
                texts.Get(QStringLiteral("pdf.inspect.nothing")), QString());
        }
    } else if (shell != nullptr) {
        shell->NotifySavedFolder(texts.Plural(doneKey, paths.size()), folder, folder);
    }
    co_return paths;
}

void ReaderPageViewModel::TryDeleteEmpty(const QString &folder)
{
    QDir dir(folder);
    // rmdir removes only an empty folder; a failure leaves the folder as it is.
    if (dir.exists() && dir.isEmpty()) {
        (void)QDir().rmdir(folder);
    }
}

QCoro::Task<std::optional<PdfStructureCheck>> ReaderPageViewModel::CheckStructureAsync(PdfTabViewModel *tab)
{
    QPointer self(this);
    std::optional<PdfStructureCheck> check;
    std::exception_ptr failure;
    try {
        check = co_await m_shared->Client()->RunToolAsync<PdfStructureCheck>(QStringLiteral("check"),
            PdfFileArgs {tab->WorkingPath(), tab->Document().Password().value_or(QString()), {}});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        ReportError(Localizer::Current().Get(QStringLiteral("pdf.inspect.failed")),
            reader::EditFailures::MessageOrRethrow(failure));
    }
    co_return check;
}

} // namespace lumivelle
