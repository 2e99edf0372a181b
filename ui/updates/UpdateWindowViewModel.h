#pragma once

#include "platform/updates/UpdateOffer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

namespace quorin::core::updates {
class UpdateException;
}
namespace quorin::ui {
class AsyncRelayCommand;
class RelayCommand;
} // namespace quorin::ui

namespace quorin::ui::updates {

class UpdateService;

// One showing of an update offer, and the update it carries out when the user accepts: the download is
// verified, prepared where the install channel needs a step before exit, recorded as the service's
// pending file, and the window closes with Install. A required update can only be installed or quit; an
// optional one can be put off. Every attempt can be repeated after a failure. UI thread only.
class UpdateWindowViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the update service")
    Q_PROPERTY(QString title READ Title CONSTANT)
    Q_PROPERTY(QString headline READ Headline CONSTANT)
    Q_PROPERTY(QString message READ Message CONSTANT)
    Q_PROPERTY(QString notes READ Notes CONSTANT)
    Q_PROPERTY(bool isMandatory READ IsMandatory CONSTANT)
    Q_PROPERTY(QString productIconKey READ ProductIconKey CONSTANT)
    Q_PROPERTY(Phase phase READ CurrentPhase NOTIFY PhaseChanged)
    Q_PROPERTY(double progress READ Progress NOTIFY ProgressChanged)
    Q_PROPERTY(QString statusText READ StatusText NOTIFY StatusTextChanged)
    Q_PROPERTY(QString errorText READ ErrorText NOTIFY PhaseChanged)
    Q_PROPERTY(bool showDownloadPage READ ShowDownloadPage NOTIFY PhaseChanged)
    Q_PROPERTY(QString primaryText READ PrimaryText NOTIFY PhaseChanged)
    Q_PROPERTY(QString secondaryText READ SecondaryText CONSTANT)
    Q_PROPERTY(bool buttonsEnabled READ ButtonsEnabled NOTIFY PhaseChanged)
    Q_PROPERTY(quorin::ui::AsyncRelayCommand *primaryCommand READ PrimaryCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *secondaryCommand READ SecondaryCommand CONSTANT)
    Q_PROPERTY(quorin::ui::RelayCommand *openDownloadPageCommand READ OpenDownloadPageCommand CONSTANT)
    Q_MOC_INCLUDE("ui/AsyncRelayCommand.h")
    Q_MOC_INCLUDE("ui/RelayCommand.h")

public:
    enum class Outcome { Later = 0, Install = 1, Quit = 2 };
    Q_ENUM(Outcome)
    // Offer: the buttons wait; Downloading: the bar shows the share received; Preparing: the package is
    // being installed or the image replaced; Closing: the window is about to close with Install; Failed:
    // the error is shown and the attempt can be repeated.
    enum class Phase { Offer, Downloading, Preparing, Closing, Failed };
    Q_ENUM(Phase)

    UpdateWindowViewModel(UpdateService &service, core::updates::UpdateOffer offer, QObject *parent = nullptr);
    ~UpdateWindowViewModel() override;

    // What the user reads for an update error of each kind.
    [[nodiscard]] static QString Describe(const core::updates::UpdateException &error);
    // "Downloading… n %" for a fraction from 0 to 1; halves go to the even neighbour (0.125 shows 12).
    [[nodiscard]] static QString ProgressText(double fraction);

    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString Headline() const;
    [[nodiscard]] QString Message() const;
    // The notes for the current culture; empty when the offer has none for it.
    [[nodiscard]] QString Notes() const;
    [[nodiscard]] bool IsMandatory() const { return m_offer.Mandatory; }
    [[nodiscard]] QString ProductIconKey() const;
    [[nodiscard]] Phase CurrentPhase() const { return m_phase; }
    [[nodiscard]] double Progress() const { return m_progress; }
    [[nodiscard]] QString StatusText() const { return m_statusText; }
    [[nodiscard]] QString ErrorText() const { return m_errorText; }
    [[nodiscard]] bool ShowDownloadPage() const;
    [[nodiscard]] QString PrimaryText() const;
    [[nodiscard]] QString SecondaryText() const;
    [[nodiscard]] bool ButtonsEnabled() const { return m_phase == Phase::Offer || m_phase == Phase::Failed; }
    [[nodiscard]] Outcome CurrentOutcome() const { return m_outcome; }

    [[nodiscard]] AsyncRelayCommand *PrimaryCommand() const { return m_primaryCommand; }
    [[nodiscard]] RelayCommand *SecondaryCommand() const { return m_secondaryCommand; }
    [[nodiscard]] RelayCommand *OpenDownloadPageCommand() const { return m_openDownloadPageCommand; }

    // The close guard: a required update's window closes only through its buttons, and no window closes
    // while an attempt runs.
    Q_INVOKABLE bool canClose() const;
    // The window has closed: a running download is cancelled.
    Q_INVOKABLE void closed();

    // One download-and-prepare attempt (the primary button).
    [[nodiscard]] QCoro::Task<> UpdateAsync();

Q_SIGNALS:
    void PhaseChanged();
    void ProgressChanged();
    void StatusTextChanged();
    // The window is to close now (its close guard no longer holds it).
    void closeRequested();

private:
    void Finish(Outcome outcome);
    void ShowError(const QString &message);
    void SetPhase(Phase phase);
    void SetProgress(double fraction);
    void SetStatusText(const QString &text);

    UpdateService &m_service;
    core::updates::UpdateOffer m_offer;
    AsyncRelayCommand *m_primaryCommand;
    RelayCommand *m_secondaryCommand;
    RelayCommand *m_openDownloadPageCommand;
    std::shared_ptr<std::stop_source> m_cancel; // of the running attempt; shared with its pool work
    Phase m_phase = Phase::Offer;
    double m_progress = 0;
    QString m_statusText;
    QString m_errorText;
    bool m_allowClose = false;
    Outcome m_outcome = Outcome::Later;
};

} // namespace quorin::ui::updates
