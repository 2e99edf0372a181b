/*
 * Reads the variable afresh on each call and drops empty parts, so "GNOME::" gives just "GNOME".
 */
#include "platform/core/integration/CurrentDesktop.h"

namespace quorin::core::platform {

QStringList CurrentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace quorin::core::platform
