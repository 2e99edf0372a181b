/*
 * Defines the four notice levels, whose numbers index NotificationItem's look table.
 */
#pragma once

#include <QtGlobal>

namespace quorin::ui::shell {

enum class NotificationSeverity : qint32 { Info = 0, Success = 1, Warning = 2, Error = 3 };

} // namespace quorin::ui::shell
