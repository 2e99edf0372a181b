#pragma once

#include <QString>

#include <compare>

namespace quorin::core {
struct Version;
}

namespace quorin::core::updates {

// A release version as updates compare it: major, minor and build; a revision never counts.
struct UpdateVersion {
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Build = 0;

    friend auto operator<=>(const UpdateVersion &, const UpdateVersion &) = default;

    // The installed version with minor and build clamped to at least 0 and the revision dropped.
    [[nodiscard]] static UpdateVersion Normalize(const core::Version &version);
    // "major.minor.build".
    [[nodiscard]] QString Text() const;
};

} // namespace quorin::core::updates
