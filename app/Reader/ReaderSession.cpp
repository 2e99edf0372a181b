// The workspace session of the reader.

#include "app/Reader/PdfTabViewModel.h"
#include "app/Reader/ReaderPageViewModel.h"
#include "app/Reader/TabListModel.h"
#include "app/Reader/WorkspaceSession.h"
#include "app/Reader/WorkspaceStateStore.h"
#include "app/StartupArguments.h"
#include "platform/core/logging/Logging.h"
#include "platform/core/settings/AppSettings.h"
#include "platform/storage/SettingsService.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/FirstScreen.h"
#include "ui/hosting/QuorinContext.h"

#include <QFileInfo>

namespace lumivelle {

namespace {

using reader::PdfTabViewModel;

} // namespace

void ReaderPageViewModel::SaveSession()
{
    if (!m_sessionLoaded || m_isSecondary) {
        return;
    }
    const QList<PdfTabViewModel *> tabs = Tabs();
    const reader::Session session
        = reader::WorkspaceSession::Capture(std::span(tabs.cbegin(), tabs.cend()), SelectedDocument());
    // The save follows tab clicks and property writes from the view, where an exception must not reach
    // Qt's event loop: a store that fails is reported through the safety net instead.
    quorin::ui::Guarded(QStringLiteral("saving the workspace session"), [&] { m_state->SaveSession(session); });
}

QCoro::Task<> ReaderPageViewModel::RestoreSessionAsync()
{
    QPointer self(this);
    // The files named at launch open first: their page is what the start shows, and the stored tabs open
    // behind them without taking the selection.
    const QStringList launched = StartupArguments::Files();
    const bool opened = co_await OpenFilesAsync(launched);
    if (!self) {
        co_return;
    }
    if (!opened) {
        // The start waited for a page of these files; the screen as it is now is the first one.
        quorin::ui::hosting::FirstScreen::Abandon();
    }
    const QPointer<PdfTabViewModel> shown = opened ? SelectedDocument() : nullptr;
    const std::optional<reader::Session> stored
        = Context().Settings().Current().RestoreWorkspace ? m_state->LoadSession() : std::nullopt;
    if (stored) {
        for (const reader::SessionTab &tab : stored->Tabs) {
            if (!QFileInfo(tab.Path).isFile()) {
                m_shared->Logger()->Information(u"A tab of the stored workspace is skipped: its file no longer exists");
            }
        }
        const QPointer<PdfTabViewModel> selected = co_await reader::WorkspaceSession::RestoreTabsAsync(
            *stored, [self](QString path, int page) -> QCoro::Task<PdfTabViewModel *> {
                // A file in another run's work folder is that run's: the recovery offers it back instead.
                if (!self || self->IsOtherRunsFile(path)) {
                    co_return nullptr;
                }
                co_return co_await self->OpenPathAsync(std::move(path), page, false);
            });
        if (!self) {
            co_return;
        }
        if (shown || selected) {
            SetSelectedDocument(shown ? shown : selected);
        }
    }
    co_await OfferUnsavedChangesAsync();
    if (!self) {
        co_return;
    }
    m_sessionLoaded = true;
    ListenForLaterLaunches();
    SaveSession();
}

void ReaderPageViewModel::ListenForLaterLaunches()
{
    Context().SubscribeOpenFiles(this, [this](const QStringList &paths) {
        // Files handed over go straight to the reader, which shows them as they open.
        if (!paths.isEmpty()) {
            ShowThisPage();
        }
        auto open = [](QPointer<ReaderPageViewModel> reader, QStringList files) -> QCoro::Task<> {
            if (reader) {
                (void)co_await reader->OpenFilesAsync(std::move(files));
            }
        };
        quorin::ui::StartAndReport(open(this, paths), QStringLiteral("opening the files of a later launch"));
    });
}

} // namespace lumivelle
