/*
 * Asks the feed for a newer release on a pool thread, keeps the result as status, offer, error and
 * check time, and turns an offer into a notice or a modal window. The timer, the queued first
 * check and the check command all go through CheckAsync; the notice and the install command both
 * lead to ShowWindowAsync. The window's view model stores the prepared file back in the service,
 * and CompleteIfPending hands it to the installer at exit. No window appears before Start has
 * supplied a host.
 */
#include "ui/updates/UpdateService.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Errors.h"
#include "platform/core/ProductInfo.h"
#include "platform/core/RunOnPool.h"
#include "platform/core/logging/Logging.h"
#include "platform/core/net/HttpClient.h"
#include "platform/localization/Localizer.h"
#include "platform/updates/UpdateChecker.h"
#include "platform/updates/UpdateException.h"
#include "platform/updates/UpdateInstaller.h"
#include "platform/updates/UpdateKeys.h"
#include "ui/AsyncRelayCommand.h"
#include "ui/RelayCommand.h"
#include "ui/SafetyNet.h"
#include "ui/hosting/QuorinContext.h"
#include "ui/services/DialogWindow.h"
#include "ui/shell/NotificationAction.h"
#include "ui/shell/NotificationSeverity.h"
#include "ui/shell/ShellViewModel.h"
#include "ui/updates/IUpdateWindowHost.h"
#include "ui/updates/UpdateWindowViewModel.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace quorin::ui::updates {

using core::updates::UpdateChecker;
using core::updates::UpdateException;
using core::updates::UpdateOffer;

namespace {

constexpr auto loggerCategory = "Quorin.UI.Updates.UpdateService";

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

std::optional<QUrl> FeedAddress()
{
    // Strict parsing plus the two tests accept only an absolute address. A value such as
    // updates/feed.json parses but is relative, so, like an unset variable, it falls through to
    // the build's feed.
    const QUrl named(qEnvironmentVariable("QUORIN_UPDATE_FEED"), QUrl::StrictMode);
    if (named.isValid() && !named.isRelative()) {
        return named;
    }
    return core::updates::UpdateKeys::ConfiguredFeed();
}

} // namespace

bool UpdateService::WantedAtStartup()
{
    return !core::AppPaths::OverrideFromEnvironment() || !qEnvironmentVariable("QUORIN_UPDATE_FEED").isEmpty();
}

std::unique_ptr<UpdateService> UpdateService::TryCreate(hosting::QuorinContext &context)
{
    const std::optional<QUrl> feed = FeedAddress();
    const core::updates::InstallChannel channel = core::updates::InstallChannels::Current();
    if (!feed || channel == core::updates::InstallChannel::None || core::updates::UpdateKeys::Trusted().isEmpty()) {
        return nullptr;
    }
    auto http = std::make_shared<core::HttpClient>(
        core::HttpClient::Options {.Timeout = std::chrono::seconds(600), .WholeExchange = false});
    try {
        // The checker takes a copy of the client pointer and the service then takes the original,
        // so both use one client; moving http any earlier would leave the checker with none.
        auto checker = std::make_shared<const UpdateChecker>(
            http, *feed, context.Product().Id, context.Product().Version, channel);
        return std::make_unique<UpdateService>(context, std::move(checker), std::move(http));
    } catch (const core::ArgumentException &error) {
        context.CreateLogger(QLatin1String(loggerCategory))->Warning(error, u"Update feed not usable");
        return nullptr;
    }
}

UpdateService::UpdateService(hosting::QuorinContext &context, std::shared_ptr<const UpdateChecker> checker,
    std::shared_ptr<core::HttpClient> http, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_checker(std::move(checker))
    , m_http(std::move(http))
    , m_logger(context.CreateLogger(QLatin1String(loggerCategory)))
    , m_checkNowCommand(new AsyncRelayCommand([this](std::stop_token) { return CheckAsync(true); }, this))
    , m_installNowCommand(new AsyncRelayCommand([this](std::stop_token) { return InstallNowAsync(); }, this))
{
    if (!m_checker) {
        throw core::ArgumentNullException(QStringLiteral("checker"));
    }
    // The status text depends on the status, so each status change also announces the text;
    // SetStatus relies on this and emits no text signal itself.
    connect(this, &UpdateService::StatusChanged, this, &UpdateService::StatusTextChanged);
}

UpdateService::~UpdateService() = default;

// Call once, since each call adds another timer. The first tick comes only after a full interval,
// so the queued single shot supplies the check at start, from the event loop after Start has
// returned. Checks therefore fall at about 0, 6 and 12 hours.
void UpdateService::Start(std::shared_ptr<IUpdateWindowHost> host)
{
    m_host = std::move(host);
    m_timer = new QTimer(this);
    m_timer->setInterval(Interval);
    connect(m_timer, &QTimer::timeout, this,
        [this] { StartAndReport(CheckAsync(false), QStringLiteral("checking for updates")); });
    m_timer->start();
    QTimer::singleShot(0, this, [this] { StartAndReport(CheckAsync(false), QStringLiteral("checking for updates")); });
}

QCoro::Task<> UpdateService::CheckAsync(bool userInitiated)
{
    if (m_status == Status::Checking) {
        co_return; // checks never overlap: this request is dropped
    }
    QPointer self(this);
    // Set before the first suspension, so that a second request on the UI thread meets the guard
    // above.
    SetStatus(Status::Checking);
    std::optional<UpdateOffer> offer;
    try {
        // The lambda holds its own reference to the checker and does not capture the service, so
        // the check can finish on the pool even if the service is destroyed meanwhile.
        offer = co_await core::RunOnPool([checker = m_checker] { return checker->Check(); });
    } catch (const UpdateException &error) {
        if (self) {
            Fail(core::updates::FailureName(error.Failure()), error.Message(), UpdateWindowViewModel::Describe(error));
        }
        co_return;
    } catch (const std::exception &error) {
        // Not a foreseen failure (a release key this build cannot read, say), but the status must not stay
        // at Checking for the rest of the run.
        if (self) {
            Fail(QStringLiteral("Unexpected"), core::ExceptionText(error), L().Get(QStringLiteral("update.failed.check")));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // The status goes last: listeners to StatusChanged then already find the offer, time and
    // cleared error that belong to it. An empty offer also clears one left by an earlier check.
    SetOffer(offer);
    SetLastChecked(QDateTime::currentDateTime());
    SetLastError(std::nullopt);
    SetStatus(offer ? Status::Available : Status::UpToDate);
    if (offer) {
        m_logger->Information(
            u"Update {Version} available (mandatory: {Mandatory})", offer->VersionText(), offer->Mandatory);
        // The status has left Checking by now, so timed checks go on while this window is open;
        // m_enforcing keeps them from opening a second one.
        co_await OfferAsync(*offer, userInitiated);
    }
}

void UpdateService::Fail(const QString &reason, const QString &message, QString description)
{
    m_logger->Warning(u"Update check failed: {Reason}: {Message}", reason, message);
    // Stored before the status, since StatusText shows it in the Failed state. An offer from an
    // earlier check stays, so InstallNowAsync still works after a failed one.
    SetLastError(std::move(description));
    SetStatus(Status::Failed);
}

QCoro::Task<> UpdateService::InstallNowAsync()
{
    if (m_offer) {
        co_await ShowWindowAsync(*m_offer);
    }
}

QCoro::Task<> UpdateService::OfferAsync(UpdateOffer offer, bool userInitiated)
{
    if (offer.Mandatory || userInitiated) {
        co_await ShowWindowAsync(std::move(offer));
        co_return;
    }
    // Only a notice marks a version, not a window the user asked for. If 2.1 is found at start it
    // is announced, the next check passes over it, and a later 2.2 gets its own notice.
    if (m_notified.contains(offer.VersionText())) {
        co_return; // an optional release is announced once per run
    }
    m_notified.insert(offer.VersionText());
    Announce(offer);
}

void UpdateService::Announce(const UpdateOffer &offer)
{
    shell::ShellViewModel *shell = m_context.Shell();
    if (shell == nullptr) {
        return;
    }
    const core::ProductInfo &product = m_context.Product();
    // The command keeps a copy of the offer, because the notice can be clicked long after this
    // call, when a later check may have replaced m_offer.
    auto *updateNow = new AsyncRelayCommand([this, offer](std::stop_token) { return ShowWindowAsync(offer); }, this);
    auto *later = new RelayCommand([] { }, this);
    shell->Notify(shell::NotificationSeverity::Info, L().Get(QStringLiteral("update.available.title")),
        L().Format(QStringLiteral("update.available.message"),
            {product.DisplayName, offer.VersionText(), product.VersionText()}),
        {shell::NotificationAction {L().Get(QStringLiteral("update.now")), updateNow, true},
            shell::NotificationAction {L().Get(QStringLiteral("update.later")), later, false}});
}

QCoro::Task<> UpdateService::ShowWindowAsync(UpdateOffer offer)
{
    if (!m_host || m_enforcing) {
        co_return; // never before Start, never two windows
    }
    QPointer self(this);
    m_enforcing = true;
    // Runs on every way out, exceptions included, and tests self because the service may be gone
    // by then.
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_enforcing = false;
        }
    });
    // The coroutine's own reference keeps the host alive across the awaits below, even if the
    // service is destroyed.
    const std::shared_ptr<IUpdateWindowHost> host = m_host;
    // Each pass builds a fresh view model, so a window shown again starts in the Offer phase.
    // Example: the user picks Quit on a required update, then refuses the close;
    // CloseApplicationAsync gives false and the next pass shows a new window.
    while (true) {
        // Deleted later: the window reports its end from inside its own command.
        const std::unique_ptr<UpdateWindowViewModel, services::DialogWindow::LaterDeleter> window(
            new UpdateWindowViewModel(*this, offer));
        co_await host->ShowAsync(window.get());
        const UpdateWindowViewModel::Outcome outcome = window->CurrentOutcome();
        if (!self || outcome == UpdateWindowViewModel::Outcome::Later) {
            co_return;
        }
        if (co_await host->CloseApplicationAsync() || !self) {
            co_return; // the application is exiting; its exit handling completes the update
        }
        if (!offer.Mandatory) {
            if (outcome == UpdateWindowViewModel::Outcome::Install) {
                m_pendingFile.reset(); // the user stays: the prepared installer is not run at exit
            }
            co_return;
        }
        // A required update keeps a window in front of the user until the application exits.
    }
}

void UpdateService::CompleteIfPending()
{
    if (!m_pendingFile) {
        return;
    }
    try {
        // The relaunch path is worked out inside the try too, so its IO and invalid-operation
        // errors are logged and do not stop the exit; other exception types pass through.
        const std::optional<QString> relaunch
            = core::updates::UpdateInstaller::RelaunchPath(Channel(), m_context.Product().AppName.value_or(QString()));
        core::updates::UpdateInstaller::CompleteAfterExit(Channel(), *m_pendingFile, relaunch);
    } catch (const core::IOException &error) {
        m_logger->Error(error, u"Could not start the update");
    } catch (const core::InvalidOperationException &error) {
        m_logger->Error(error, u"Could not start the update");
    }
}

void UpdateService::Dispose()
{
    if (m_timer != nullptr) {
        m_timer->stop();
    }
}

core::updates::InstallChannel UpdateService::Channel() const
{
    return m_checker->Channel();
}

QString UpdateService::StatusText() const
{
    switch (m_status) {
    case Status::Checking:
        return L().Get(QStringLiteral("update.status.checking"));
    case Status::UpToDate:
        if (m_lastChecked) {
            const QLocale culture = L().FormatCulture();
            return L().Format(QStringLiteral("update.status.upToDate"),
                {culture.toString(m_lastChecked->toLocalTime().time(), QLocale::ShortFormat)});
        }
        break;
    case Status::Available:
        if (m_offer) {
            return L().Format(m_offer->Mandatory ? QStringLiteral("update.status.required")
                                                 : QStringLiteral("update.status.available"),
                {m_offer->VersionText()});
        }
        break;
    case Status::Failed:
        return L().Format(QStringLiteral("update.status.failed"), {m_lastError.value_or(QString())});
    case Status::Idle:
        break;
    }
    return L().Get(QStringLiteral("update.status.idle"));
}

void UpdateService::SetStatus(Status value)
{
    if (m_status == value) {
        return;
    }
    m_status = value;
    Q_EMIT StatusChanged();
    Q_EMIT CanInstallChanged();
}

void UpdateService::SetOffer(std::optional<UpdateOffer> value)
{
    if (m_offer == value) {
        return;
    }
    m_offer = std::move(value);
    Q_EMIT StatusTextChanged();
    Q_EMIT CanInstallChanged();
}

void UpdateService::SetLastError(std::optional<QString> value)
{
    if (m_lastError == value) {
        return;
    }
    m_lastError = std::move(value);
    Q_EMIT StatusTextChanged();
}

void UpdateService::SetLastChecked(std::optional<QDateTime> value)
{
    // Equal means both empty or both holding the same time. The first test settles differing
    // presence, so the dereferences run only when both hold a value.
    const bool same = m_lastChecked.has_value() == value.has_value() && (!value || *m_lastChecked == *value);
    if (same) {
        return;
    }
    m_lastChecked = std::move(value);
    Q_EMIT StatusTextChanged();
}

} // namespace quorin::ui::updates
