#include "platform/core/filesystem/DiskSpace.h"

#include "platform/core/filesystem/PathGuard.h"

#include <QStorageInfo>

namespace quorin::core::filesystem::DiskSpace {

std::optional<qint64> GetAvailableBytes(const QString &path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QStorageInfo storage(PathGuard::FullPath(path));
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
