#pragma once

#include "platform/jobs/JobModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorin::ui::pages {

// One row of the jobs page: the latest snapshot of a job and the texts shown for it. Every property is
// derived from the snapshot when it is read, so a language switch needs only RefreshText. UI thread only.
class JobItemViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows are created by the jobs page")
    Q_PROPERTY(QString id READ IdText CONSTANT)
    Q_PROPERTY(QString title READ Title NOTIFY SnapshotChanged)
    Q_PROPERTY(double progressPercent READ ProgressPercent NOTIFY SnapshotChanged)
    Q_PROPERTY(bool isActive READ IsActive NOTIFY SnapshotChanged)
    Q_PROPERTY(bool isPaused READ IsPaused NOTIFY SnapshotChanged)
    Q_PROPERTY(bool isFailed READ IsFailed NOTIFY SnapshotChanged)
    Q_PROPERTY(bool canRetry READ CanRetry NOTIFY SnapshotChanged)
    Q_PROPERTY(QString stateText READ StateText NOTIFY TextsChanged)
    Q_PROPERTY(QString detailText READ DetailText NOTIFY TextsChanged)

public:
    explicit JobItemViewModel(jobs::JobSnapshot snapshot, QObject *parent = nullptr);

    [[nodiscard]] const jobs::JobSnapshot &Snapshot() const { return m_snapshot; }
    // Announces every derived property, texts last; nothing when the snapshot equals the current one.
    void SetSnapshot(const jobs::JobSnapshot &snapshot);

    [[nodiscard]] const QUuid &Id() const { return m_snapshot.Id; }
    [[nodiscard]] QString Title() const { return m_snapshot.Definition.DisplayName; }
    [[nodiscard]] double ProgressPercent() const { return m_snapshot.Progress * 100.0; }
    // Queued, Running or Paused: Interrupted counts as neither active nor finished.
    [[nodiscard]] bool IsActive() const;
    [[nodiscard]] bool IsPaused() const { return m_snapshot.State == jobs::JobState::Paused; }
    [[nodiscard]] bool IsFailed() const { return m_snapshot.State == jobs::JobState::Failed; }
    // Failed, Cancelled or Interrupted.
    [[nodiscard]] bool CanRetry() const;
    [[nodiscard]] QString StateText() const;
    // The error alone when there is one; otherwise the status message, the estimate while active and the
    // attempt after the first, joined by " · ".
    [[nodiscard]] QString DetailText() const;

    // Re-announces the texts after a language switch.
    void RefreshText() { Q_EMIT TextsChanged(); }

    // "m:ss" below an hour, "h:mm:ss" from an hour on; whole hours are not capped at a day.
    [[nodiscard]] static QString FormatDuration(jobs::JobSnapshot::Seconds duration);

Q_SIGNALS:
    void SnapshotChanged();
    void TextsChanged();

private:
    [[nodiscard]] QString IdText() const { return m_snapshot.Id.toString(QUuid::WithoutBraces); }

    jobs::JobSnapshot m_snapshot;
};

} // namespace quorin::ui::pages
