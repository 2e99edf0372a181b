/*
 * Gives job states their names and tells which are final.
 */
#include "platform/jobs/JobModel.h"

#include <array>

namespace quorin::jobs {

QString JobStateName(JobState state)
{
    static constexpr std::array<const char *, 7> names{
        "Queued", "Running", "Paused", "Completed", "Failed", "Cancelled", "Interrupted"};
    const auto index = static_cast<std::size_t>(state);
    // A negative state converts to a huge index, so one comparison covers both ends; 9 gives "9".
    return index < names.size() ? QString::fromLatin1(names.at(index)) : QString::number(static_cast<qint32>(state));
}

bool JobSnapshot::IsFinished() const
{
    return State == JobState::Completed || State == JobState::Failed || State == JobState::Cancelled;
}

} // namespace quorin::jobs
