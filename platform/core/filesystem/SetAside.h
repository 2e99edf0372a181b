#pragma once

#include <QString>

namespace quorin::core::filesystem {

// Keeps a stored file that could not be read or parsed out of the way of the next save, so that a damaged
// file loses nothing: it is moved, never replaced, to "<path>.unreadable-<UTC time>" and that new path is
// answered. IOException when it cannot be moved; the file then stays where it was.
inline constexpr const char *UnreadableSuffix = ".unreadable-";
QString SetAside(const QString &path);

} // namespace quorin::core::filesystem
