#include "platform/core/filesystem/DiskSpace.h"

#include "platform/core/filesystem/PathGuard.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace quorin::core::filesystem::DiskSpace {

std::optional<qint64> GetAvailableBytes(const QString &path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The file system is the one of the nearest folder that exists: the path itself may not yet.
    QFileInfo existing(PathGuard::FullPath(path));
    while (!existing.exists() && !existing.isRoot()) {
        existing.setFile(existing.absolutePath());
    }
    const QStorageInfo storage(existing.absoluteFilePath());
    if (!storage.isValid() || !storage.isReady()) {
        return std::nullopt;
    }
    return storage.bytesAvailable();
}

bool HasRoomFor(const QString &path, qint64 bytes, qint64 margin)
{
    const std::optional<qint64> available = GetAvailableBytes(path);
    return !available || bytes + margin <= *available;
}

} // namespace quorin::core::filesystem::DiskSpace
