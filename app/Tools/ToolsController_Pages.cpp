// The reader's page tools: page images written into a folder, and the removal of hidden information as an
// ordinary, undoable change of the tab.

#include "app/Editing/EditingController.h"
#include "app/Reader/Editing/EditFailures.h"
#include "app/Reader/EndAfterWindow.h"
#include "app/Reader/PageOperations/PagePlans.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Tools/StagedFolder.h"
#include "app/ToolDialogs/ExportImagesViewModel.h"
#include "engine/worker/IRemotePdfDocument.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/filesystem/OutputPathResolver.h"
#include "platform/localization/Localizer.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/IDialogService.h"
#include "ui/shell/ShellViewModel.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace lumivelle {

namespace {

using quorin::localization::Localizer;
using reader::PdfTabViewModel;

} // namespace

QCoro::Task<> ReaderPageViewModel::ExportImagesAsync()
{
    PdfTabViewModel *tab = SelectedDocument();
    if (tab == nullptr || IsBusy()) {
        co_return;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    auto *model = new tooldialogs::ExportImagesViewModel(tab->PageCount(), tab->CurrentPage(), this);
    const auto end = reader::EndAfterWindow(model);
    co_await PresentToolDialogAsync(model);
    if (!self || !guarded || !model->Accepted()) {
        co_return;
    }
    const std::optional<QString> folder
        = co_await Context().Dialogs().OpenFolderAsync(Localizer::Current().Get(QStringLiteral("pdf.images.folder")));
    if (!self || !guarded || !folder) {
        co_return;
    }
    (void)co_await ExportImagesToAsync(guarded, model->Request(), *folder);
}

QCoro::Task<QStringList> ReaderPageViewModel::ExportImagesToAsync(
    PdfTabViewModel *tab, quorin::pdfengine::creation::PdfImageExportRequest request, QString folder)
{
    if (tab == nullptr || IsBusy()) {
        co_return {};
    }
    QPointer self(this);
    const Localizer &texts = Localizer::Current();
    SetBusyText(texts.Get(QStringLiteral("pdf.images.working")));
    SetIsBusy(true);
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->SetIsBusy(false);
        }
    });
    const QString stem
        = quorin::core::filesystem::OutputPathResolver::SanitizeFileName(QFileInfo(tab->Path()).completeBaseName());
    QStringList written;
    try {
        // The worker writes into a private folder beside the target; each picture is renamed into the
        // target only once every one is complete.
        const reader::StagedFolder staging(folder);
        const QStringList staged = co_await tab->SharedDocument()->ExportImagesAsync(request, staging.Path(), stem);
        if (!self) {
            co_return {};
        }
        written = staging.MoveIntoTarget(
            staged, [this](const QString &path) { return IsTakenByOpenTab(path); },
            texts.Get(QStringLiteral("pdf.org.sameFile")));
    } catch (...) {
        if (self) {
            ReportError(texts.Get(QStringLiteral("pdf.tools.failed")),
                reader::EditFailures::MessageOrRethrow(std::current_exception()));
        }
        co_return {};
    }
    if (Context().Shell() != nullptr) {
        Context().Shell()->NotifySavedFolder(
            texts.Format(QStringLiteral("pdf.images.done"), {static_cast<qint64>(written.size())}), folder);
    }
    co_return written;
}

QCoro::Task<bool> ReaderPageViewModel::RemoveHiddenInfoAsync(PdfTabViewModel *tab)
{
    if (tab == nullptr || IsBusy()) {
        co_return false;
    }
    QPointer self(this);
    QPointer<PdfTabViewModel> guarded(tab);
    const Localizer &texts = Localizer::Current();
    const bool confirmed = co_await Context().Dialogs().ConfirmAsync(
        texts.Get(QStringLiteral("pdf.redact.hidden.title")), texts.Get(QStringLiteral("pdf.redact.hidden.message")),
        texts.Get(QStringLiteral("pdf.redact.hidden.go")), texts.Get(QStringLiteral("common.cancel")));
    if (!self || !guarded || !confirmed) {
        co_return false;
    }
    const bool changed = co_await m_editing->ChangeAsync(guarded, reader::PagePlans::Identity(guarded->PageCount()),
        {quorin::pdfengine::PdfRemoveHiddenEdit {}}, {}, std::nullopt, std::nullopt, true);
    if (changed && self && Context().Shell() != nullptr) {
        Context().Shell()->Notify(quorin::ui::shell::NotificationSeverity::Success,
            texts.Get(QStringLiteral("pdf.redact.hidden.done")), texts.Get(QStringLiteral("pdf.redact.done.save")));
    }
    co_return changed;
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::ExportImagesCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("exportImagesCommand");
}

quorin::ui::AsyncRelayCommand *ReaderPageViewModel::RemoveHiddenInfoCommand() const
{
    return CommandAs<quorin::ui::AsyncRelayCommand>("removeHiddenInfoCommand");
}

} // namespace lumivelle
