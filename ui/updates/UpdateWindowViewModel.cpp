/*
 * Carries an update from download to a window ready to close, and supplies the texts and states
 * the window shows. UpdateAsync moves the phase from Offer or Failed through Downloading, then
 * Preparing where the channel needs it, to Closing, or back to Failed. The button states and
 * several texts are derived from the phase, so PhaseChanged refreshes them together. Finish
 * records the outcome that the service's ShowWindowAsync reads once the window has closed.
 */
#include "ui/updates/UpdateWindowViewModel.h"

#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/logging/Logging.h"
#include "platform/localization/Localizer.h"
#include "platform/updates/UpdateChecker.h"
#include "platform/updates/UpdateException.h"
#include "platform/updates/UpdateInstaller.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/updates/UpdateService.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>

#include <cmath>

namespace quorin::ui::updates {

using core::updates::InstallChannel;
using core::updates::UpdateException;
using core::updates::UpdateFailure;

namespace {

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

} // namespace

UpdateWindowViewModel::UpdateWindowViewModel(UpdateService &service, core::updates::UpdateOffer offer, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_offer(std::move(offer))
    , m_primaryCommand(new AsyncRelayCommand([this](std::stop_token) { return UpdateAsync(); }, this))
    , m_secondaryCommand(new RelayCommand(
          [this] { Finish(m_offer.Mandatory ? Outcome::Quit : Outcome::Later); }, [this] { return ButtonsEnabled(); },
          this))
    , m_openDownloadPageCommand(new RelayCommand(
          [this] {
              if (const std::optional<QUrl> page = m_service.Context().Product().DownloadPage()) {
                  QDesktopServices::openUrl(*page); // whether a browser started is not the window's concern
              }
          },
          this))
{
    // The secondary button's enabled state depends on the phase alone, so it must be asked again
    // after each phase change. The primary command is given no such test; UpdateAsync refuses by
    // itself.
    connect(this, &UpdateWindowViewModel::PhaseChanged, m_secondaryCommand, &RelayCommand::RaiseCanExecuteChanged);
}

UpdateWindowViewModel::~UpdateWindowViewModel()
{
    // Stops a running download even if the window never reported its closing; asking a second time
    // changes nothing.
    closed();
}

QString UpdateWindowViewModel::Describe(const UpdateException &error)
{
    switch (error.Failure()) {
    case UpdateFailure::Network:
        return L().Get(QStringLiteral("update.failed.network"));
    case UpdateFailure::BadSignature:
    case UpdateFailure::BadFeed:
        return L().Get(QStringLiteral("update.failed.signature"));
    case UpdateFailure::BadDownload:
        return L().Get(QStringLiteral("update.failed.download"));
    case UpdateFailure::InstallCancelled:
        return L().Get(QStringLiteral("update.failed.cancelled"));
    case UpdateFailure::NotWritable:
        return L().Get(QStringLiteral("update.failed.notWritable"));
    case UpdateFailure::InstallFailed:
        break;
    }
    return L().Format(QStringLiteral("update.failed.install"), {error.Message()});
}

QString UpdateWindowViewModel::ProgressText(double fraction)
{
    // The default rounding mode sends halves to the even neighbour.
    return L().Format(QStringLiteral("update.downloading"), {qint64(std::nearbyint(fraction * 100.0))});
}

QString UpdateWindowViewModel::Title() const
{
    return L().Get(m_offer.Mandatory ? QStringLiteral("update.required.title") : QStringLiteral("update.available.title"));
}

QString UpdateWindowViewModel::Headline() const
{
    return L().Format(
        QStringLiteral("update.headline"), {m_service.Context().Product().DisplayName, m_offer.VersionText()});
}

QString UpdateWindowViewModel::Message() const
{
    const core::ProductInfo &product = m_service.Context().Product();
    if (m_offer.Mandatory) {
        return L().Format(QStringLiteral("update.required.message"), {product.DisplayName, product.VersionText()});
    }
    return L().Format(
        QStringLiteral("update.available.message"), {product.DisplayName, m_offer.VersionText(), product.VersionText()});
}

QString UpdateWindowViewModel::Notes() const
{
    return m_offer.NotesFor(L().CultureName());
}

QString UpdateWindowViewModel::ProductIconKey() const
{
    const QString &key = m_service.Context().Product().IconResourceKey;
    return key.isEmpty() ? QStringLiteral("Icon.FileDocument") : key;
}

bool UpdateWindowViewModel::ShowDownloadPage() const
{
    return m_phase == Phase::Failed && m_service.Context().Product().DownloadPage().has_value();
}

QString UpdateWindowViewModel::PrimaryText() const
{
    return L().Get(m_phase == Phase::Failed ? QStringLiteral("update.retry") : QStringLiteral("update.now"));
}

QString UpdateWindowViewModel::SecondaryText() const
{
    return L().Get(m_offer.Mandatory ? QStringLiteral("update.quit") : QStringLiteral("update.later"));
}

bool UpdateWindowViewModel::canClose() const
{
    // Finish sets m_allowClose, which overrides the rest. Without it a required window never
    // closes, while an optional one may in Offer or Failed; its outcome is then still the default
    // Later, so ShowWindowAsync treats it as put off.
    return m_allowClose || (!m_offer.Mandatory && m_phase != Phase::Downloading && m_phase != Phase::Preparing);
}

void UpdateWindowViewModel::closed()
{
    if (m_cancel) {
        m_cancel->request_stop();
    }
}

QCoro::Task<> UpdateWindowViewModel::UpdateAsync()
{
    if (!ButtonsEnabled()) {
        co_return;
    }
    QPointer self(this);
    // A stop source cannot be reset once stopped, so each attempt gets its own.
    m_cancel = std::make_shared<std::stop_source>();
    const std::stop_token stop = m_cancel->get_token();
    // Reset before the phase changes, so that a retry after a failure at 60 % does not open with
    // the old bar.
    SetProgress(0);
    SetStatusText(ProgressText(0));
    SetPhase(Phase::Downloading);
    std::optional<QString> failure;
    try {
        const QString folder = QDir(m_service.Context().Paths().Temp()).filePath(QStringLiteral("updates"));
        const auto report = [self](double fraction) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, fraction] {
                    // A report queued during the download can arrive after the phase has moved on;
                    // dropping it keeps a percentage from replacing the installing or closing
                    // text.
                    if (self && self->m_phase == Phase::Downloading) {
                        self->SetProgress(fraction);
                        self->SetStatusText(ProgressText(fraction));
                    }
                },
                Qt::QueuedConnection);
        };
        // The pool work holds the checker, offer and token itself, so they outlive a view model
        // destroyed while it runs.
        const QString file = co_await core::RunOnPool(
            [checker = m_service.SharedChecker(), offer = m_offer, folder, report, stop] {
                return checker->Download(offer, folder, report, stop);
            });
        if (!self) {
            co_return;
        }
        const InstallChannel channel = m_service.Channel();
        // The WindowsInstaller channel has no step before exit: the downloaded file is recorded as
        // it is. The other channels are prepared first, so a failure there records no new pending
        // file.
        if (channel != InstallChannel::WindowsInstaller) {
            SetStatusText(L().Get(channel == InstallChannel::LinuxAppImage ? QStringLiteral("update.installing")
                                                                           : QStringLiteral("update.installing.password")));
            SetPhase(Phase::Preparing);
            co_await core::RunOnPool([channel, file, digest = m_offer.File.Sha256, stop] {
                core::updates::UpdateInstaller::Prepare(channel, file, digest, stop);
            });
            if (!self) {
                co_return;
            }
        }
        SetStatusText(L().Get(QStringLiteral("update.closing")));
        // Recorded before Finish, whose closeRequested can start the closing that ends in
        // CompleteIfPending.
        m_service.SetPendingFile(file);
        Finish(Outcome::Install);
        co_return;
    } catch (const UpdateException &error) {
        failure = Describe(error);
    } catch (const core::OperationCanceledException &) {
        failure = L().Get(QStringLiteral("update.failed.network"));
    } catch (const std::exception &error) {
        // Not foreseen by the checker or the installer (a full disk while the folder was made, say): the
        // user reads it as an installation failure and can try again.
        failure = L().Format(QStringLiteral("update.failed.install"), {core::ExceptionText(error)});
    }
    // The success path has returned inside the try, so each way to this point has set failure and
    // the dereference holds.
    if (self) {
        ShowError(*failure);
    }
}

void UpdateWindowViewModel::Finish(Outcome outcome)
{
    m_outcome = outcome;
    // Must be set before closeRequested, since canClose would otherwise still hold a required
    // update's window.
    m_allowClose = true;
    if (outcome == Outcome::Install) {
        SetPhase(Phase::Closing);
    }
    Q_EMIT closeRequested();
}

void UpdateWindowViewModel::ShowError(const QString &message)
{
    // ErrorText has no signal of its own and is announced by PhaseChanged, so the text is stored
    // first. UpdateAsync comes here from Downloading or Preparing, so SetPhase sees a change even
    // after an earlier failure.
    m_errorText = message;
    SetPhase(Phase::Failed);
}

void UpdateWindowViewModel::SetPhase(Phase phase)
{
    if (m_phase == phase) {
        return;
    }
    m_phase = phase;
    Q_EMIT PhaseChanged();
}

void UpdateWindowViewModel::SetProgress(double fraction)
{
    if (m_progress == fraction) {
        return;
    }
    m_progress = fraction;
    Q_EMIT ProgressChanged();
}

void UpdateWindowViewModel::SetStatusText(const QString &text)
{
    // Keeps small steps quiet: fractions 0.501 and 0.502 both read as 50 %, so the second changes
    // the progress but emits no text signal.
    if (m_statusText == text) {
        return;
    }
    m_statusText = text;
    Q_EMIT StatusTextChanged();
}

} // namespace quorin::ui::updates
