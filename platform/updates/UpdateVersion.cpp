/*
 * Reduces a product version to three comparable parts and prints them; 2 with minor and build at
 * -1 becomes 2.0.0.
 */
#include "platform/updates/UpdateVersion.h"

#include "platform/core/ProductInfo.h"

#include <algorithm>

namespace quorin::core::updates {

UpdateVersion UpdateVersion::Normalize(const core::Version &version)
{
    return {version.Major, std::max(version.Minor, 0), std::max(version.Build, 0)};
}

QString UpdateVersion::Text() const
{
    return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(std::max(Build, 0));
}

} // namespace quorin::core::updates
