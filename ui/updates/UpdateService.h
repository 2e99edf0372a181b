#pragma once

#include "platform/updates/InstallChannel.h"
#include "platform/updates/UpdateOffer.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QTimer;

namespace quorin::core {
class HttpClient;
class ILogger;
} // namespace quorin::core
namespace quorin::core::updates {
class UpdateChecker;
}
namespace quorin::ui {
class AsyncRelayCommand;
}
namespace quorin::ui::hosting {
class QuorinContext;
}

namespace quorin::ui::updates {

class IUpdateWindowHost;

// The one owner of update checks in a run: it checks the signed feed once the main window is up, every
// six hours and on request, and shows the result to the about page. An optional release is announced
// once per run as a notice; a required one (or one the user asked for) opens the update window, and a
// required one keeps a window up until the application exits. At exit it hands the file the window
// prepared to the installer. UI thread only; only the feed check itself runs on the pool.
class UpdateService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created at start-up")
    Q_PROPERTY(Status status READ CurrentStatus NOTIFY StatusChanged)
    Q_PROPERTY(QString statusText READ StatusText NOTIFY StatusTextChanged)
    Q_PROPERTY(bool canInstall READ CanInstall NOTIFY CanInstallChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *checkNowCommand READ CheckNowCommand CONSTANT)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *installNowCommand READ InstallNowCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")

public:
    enum class Status { Idle = 0, Checking = 1, UpToDate = 2, Available = 3, Failed = 4 };
    Q_ENUM(Status)

    static constexpr std::chrono::hours Interval {6};

    // A service for this copy, or null when it cannot be updated: no feed (QUORIN_UPDATE_FEED when it is an
    // absolute address, else the build's feed), no release key in this build, or no install channel. A
    // feed the checker refuses is logged ("Update feed not usable") and gives null too.
    [[nodiscard]] static std::unique_ptr<UpdateService> TryCreate(hosting::QuorinContext &context);
    // Whether start-up creates a service at all: a relocated data root turns updates off unless a feed is
    // named explicitly.
    [[nodiscard]] static bool WantedAtStartup();

    UpdateService(hosting::QuorinContext &context, std::shared_ptr<const core::updates::UpdateChecker> checker,
        std::shared_ptr<core::HttpClient> http, QObject *parent = nullptr);
    ~UpdateService() override;

    // Remembers how to show windows, starts the six-hour timer and queues the first check.
    void Start(std::shared_ptr<IUpdateWindowHost> host);
    // One check; a check asked for while one runs is dropped. Never throws: failures become Failed.
    [[nodiscard]] QCoro::Task<> CheckAsync(bool userInitiated);
    // At exit: starts the installer's exit-time program for the prepared file, if any. Start failures are
    // logged ("Could not start the update") so that the exit goes on.
    void CompleteIfPending();
    // Stops the timer. Requests in flight end with the client the checks share.
    void Dispose();

    [[nodiscard]] Status CurrentStatus() const { return m_status; }
    [[nodiscard]] const std::optional<core::updates::UpdateOffer> &Offer() const { return m_offer; }
    [[nodiscard]] const std::optional<QString> &LastError() const { return m_lastError; }
    [[nodiscard]] const std::optional<QDateTime> &LastChecked() const { return m_lastChecked; }
    [[nodiscard]] bool CanInstall() const { return m_offer.has_value(); }
    [[nodiscard]] QString StatusText() const;
    [[nodiscard]] core::updates::InstallChannel Channel() const;

    [[nodiscard]] AsyncRelayCommand *CheckNowCommand() const { return m_checkNowCommand; }
    [[nodiscard]] AsyncRelayCommand *InstallNowCommand() const { return m_installNowCommand; }

    // What the update window reads and sets.
    [[nodiscard]] std::shared_ptr<const core::updates::UpdateChecker> SharedChecker() const { return m_checker; }
    [[nodiscard]] hosting::QuorinContext &Context() const { return m_context; }
    [[nodiscard]] const std::optional<QString> &PendingFile() const { return m_pendingFile; }
    void SetPendingFile(std::optional<QString> file) { m_pendingFile = std::move(file); }

Q_SIGNALS:
    void StatusChanged();
    void StatusTextChanged();
    void CanInstallChanged();

private:
    [[nodiscard]] QCoro::Task<> InstallNowAsync();
    [[nodiscard]] QCoro::Task<> OfferAsync(core::updates::UpdateOffer offer, bool userInitiated);
    [[nodiscard]] QCoro::Task<> ShowWindowAsync(core::updates::UpdateOffer offer);
    void Announce(const core::updates::UpdateOffer &offer);
    void Fail(const QString &reason, const QString &message, QString description);
    void SetStatus(Status value);
    void SetOffer(std::optional<core::updates::UpdateOffer> value);
    void SetLastError(std::optional<QString> value);
    void SetLastChecked(std::optional<QDateTime> value);

    hosting::QuorinContext &m_context;
    std::shared_ptr<const core::updates::UpdateChecker> m_checker;
    std::shared_ptr<core::HttpClient> m_http; // shared with the checker; kept for as long as the service
    std::shared_ptr<core::ILogger> m_logger;
    QSet<QString> m_notified; // versions announced this run
    QTimer *m_timer = nullptr;
    std::shared_ptr<IUpdateWindowHost> m_host;
    bool m_enforcing = false; // a window of this service is up, or about to be shown again
    std::optional<QString> m_pendingFile;
    Status m_status = Status::Idle;
    std::optional<core::updates::UpdateOffer> m_offer;
    std::optional<QString> m_lastError;
    std::optional<QDateTime> m_lastChecked;
    AsyncRelayCommand *m_checkNowCommand;
    AsyncRelayCommand *m_installNowCommand;
};

} // namespace quorin::ui::updates
