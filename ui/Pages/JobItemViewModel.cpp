/*
 * Derives a job row's flags and localized texts from one stored snapshot. After construction only
 * SetSnapshot replaces it, and it does so before emitting, so a slot that reads a property sees
 * the new state. DetailText builds on IsActive and FormatDuration for the remaining time.
 */
#include "ui/Pages/JobItemViewModel.h"

#include "platform/localization/Localizer.h"

#include <cmath>
#include <limits>

namespace quorin::ui::pages {

namespace {

localization::Localizer &L()
{
    return localization::Localizer::Current();
}

QString TwoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

JobItemViewModel::JobItemViewModel(jobs::JobSnapshot snapshot, QObject *parent)
    : QObject(parent)
    , m_snapshot(std::move(snapshot))
{ }

void JobItemViewModel::SetSnapshot(const jobs::JobSnapshot &snapshot)
{
    // Equal snapshots stop here, so repeated identical updates cause no needless re-reading by the
    // view.
    if (m_snapshot == snapshot) {
        return;
    }
    m_snapshot = snapshot;
    Q_EMIT SnapshotChanged();
    Q_EMIT TextsChanged();
}

bool JobItemViewModel::IsActive() const
{
    const jobs::JobState state = m_snapshot.State;
    return state == jobs::JobState::Queued || state == jobs::JobState::Running || state == jobs::JobState::Paused;
}

bool JobItemViewModel::CanRetry() const
{
    const jobs::JobState state = m_snapshot.State;
    return state == jobs::JobState::Failed || state == jobs::JobState::Cancelled
        || state == jobs::JobState::Interrupted;
}

QString JobItemViewModel::StateText() const
{
    // The text key ends in the upper-cased state name, so every state needs a localized entry of
    // that form.
    return L().Get(QStringLiteral("jobstate.") + jobs::JobStateName(m_snapshot.State).toUpper());
}

QString JobItemViewModel::DetailText() const
{
    if (m_snapshot.Error) {
        return *m_snapshot.Error;
    }
    QStringList parts;
    if (m_snapshot.StatusMessage) {
        parts.append(*m_snapshot.StatusMessage);
    }
    // An estimate left in the snapshot of a job that is no longer active is not shown.
    if (m_snapshot.EstimatedRemaining && IsActive()) {
        parts.append(L().Format(QStringLiteral("jobs.eta"), {FormatDuration(*m_snapshot.EstimatedRemaining)}));
    }
    if (m_snapshot.Attempt > 1) {
        parts.append(L().Format(QStringLiteral("jobs.attempt"), {m_snapshot.Attempt}));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString JobItemViewModel::FormatDuration(jobs::JobSnapshot::Seconds duration)
{
    // Whole seconds, truncated toward zero like the components of a time span.
    const double total = std::trunc(duration.count());
    const double hours = std::trunc(total / 3600.0);
    const auto minutes = static_cast<qint64>(std::fmod(std::trunc(total / 60.0), 60.0));
    const auto seconds = static_cast<qint64>(std::fmod(total, 60.0));
    if (hours >= 1) {
        // Hours stay a double until they are capped at the largest 32-bit value, because
        // converting a double too large for the integer type is undefined.
        const double capped = std::min(hours, static_cast<double>(std::numeric_limits<qint32>::max()));
        return QString::number(static_cast<qint64>(capped)) + u':' + TwoDigits(minutes) + u':' + TwoDigits(seconds);
    }
    return QString::number(minutes) + u':' + TwoDigits(seconds);
}

} // namespace quorin::ui::pages
