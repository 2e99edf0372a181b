#pragma once

#include <QString>

#include <optional>

namespace quorin::core::filesystem {

namespace DiskSpace {

// Bytes free to this user on the file system holding path (or its nearest existing folder);
// nothing when that cannot be told.
[[nodiscard]] std::optional<qint64> GetAvailableBytes(const QString &path);

// Whether bytes plus margin fit; an unknown free space counts as room.
[[nodiscard]] bool HasRoomFor(const QString &path, qint64 bytes, qint64 margin);

} // namespace DiskSpace

} // namespace quorin::core::filesystem
