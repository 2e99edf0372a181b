// The workspace session of the main reader.

#include "app/Tabs/TabsController.h"

#include "app/Reader/DocumentContext.h"
#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Reader/WorkspaceStateStore.h"
#include "app/StartupArguments.h"
#include "app/Tabs/WorkspaceSession.h"
#include "platform/core/logging/Logging.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/storage/SettingsService.h"
#include "ui/SafetyNet.h"
#include "ui/commands/WhileAlive.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"

#include <QFileInfo>

namespace lumivelle::tabs {

namespace {

using quorin::ui::commands::WhileAlive;
using reader::PdfTabViewModel;

} // namespace

void TabsController::SaveSession()
{
    if (!m_sessionLoaded || m_isSecondary) {
        return;
    }
    const QList<PdfTabViewModel *> tabs = Tabs();
    const reader::Session session
        = reader::WorkspaceSession::Capture(std::span(tabs.cbegin(), tabs.cend()), m_document.SelectedTab());
    // The save follows tab clicks and property writes from the view, where an exception must not reach
    // Qt's event loop: a store that fails is reported through the safety net instead.
    quorin::ui::Guarded(QStringLiteral("saving the workspace session"), [&] { m_state->SaveSession(session); });
}

QCoro::Task<> TabsController::RestoreSessionAsync()
{
    // The files named at launch open first: their page is what the start shows, and the stored tabs open
    // behind them without taking the selection.
    const QStringList launched = StartupArguments::Files();
    const bool opened = co_await WhileAlive(this, OpenFilesAsync(launched));
    if (!opened) {
        // The start waited for a page of these files; the screen as it is now is the first one.
        quorin::ui::hosting::FirstScreen::Abandon();
    }
    const QPointer<PdfTabViewModel> shown = opened ? m_document.SelectedTab() : nullptr;
    const std::optional<reader::Session> stored
        = m_document.Services().Settings().Current().RestoreWorkspace ? m_state->LoadSession() : std::nullopt;
    if (stored) {
        for (const reader::SessionTab &tab : stored->Tabs) {
            if (!QFileInfo(tab.Path).isFile()) {
                m_document.Logger()->Information(
                    u"A tab of the stored workspace is skipped: its file no longer exists");
            }
        }
        const QPointer<PdfTabViewModel> selected = co_await WhileAlive(this,
            reader::WorkspaceSession::RestoreTabsAsync(
                *stored, [self = QPointer(this)](QString path, int page) -> QCoro::Task<PdfTabViewModel *> {
                    // A file in another run's work folder is that run's: the recovery offers it back instead.
                    if (!self || self->IsOtherRunsFile(path)) {
                        co_return nullptr;
                    }
                    co_return co_await self->OpenPathAsync(std::move(path), page, false);
                }));
        if (shown || selected) {
            m_document.SelectTab(shown ? shown : selected);
        }
    }
    co_await WhileAlive(this, OfferUnsavedChangesAsync());
    m_sessionLoaded = true;
    ListenForLaterLaunches();
    SaveSession();
}

void TabsController::ListenForLaterLaunches()
{
    m_document.Services().SubscribeOpenFiles(this, [this](const QStringList &paths) {
        // Files handed over go straight to the reader, which shows them as they open.
        if (!paths.isEmpty()) {
            m_services.ShowPage();
        }
        auto open = [](QPointer<TabsController> tabs, QStringList files) -> QCoro::Task<> {
            if (tabs) {
                (void)co_await tabs->OpenFilesAsync(std::move(files));
            }
        };
        quorin::ui::StartAndReport(open(this, paths), QStringLiteral("opening the files of a later launch"));
    });
}

} // namespace lumivelle::tabs
