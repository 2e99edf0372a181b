#pragma once

#include "platform/core/integration/InstanceLock.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quorin::core::filesystem {

// The folder of one run's working files (the working copies of edited documents, documents made in the
// application) and of their records, under a parent that every run on the data root shares: <parent>/<id>/
// holds the files and <parent>/<id>.lock is locked (flock) for as long as the run lives. The system lets go
// of such a lock however the process ends, so a folder whose lock nobody holds belongs to a run that has
// ended: normally (it removed its folder, or tried to) or by a crash (its files are all still there). A
// later run claims such a folder by taking its lock, so that two runs never handle one folder at once, and
// the folder of a run that is still alive (a second instance) is never touched.
// Records are the files directly in the folder whose names end in RecordSuffix; each describes work that a
// crashed run can give back. One thread at a time.
class WorkFolder
{
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char *RecordSuffix = ".json";

    // Takes the lock of a new id, then creates the folder (mode 0700, the parent too when missing).
    // IOException or UnauthorizedAccessException when either cannot be made; nothing is left behind then.
    [[nodiscard]] static std::unique_ptr<WorkFolder> Begin(const QString &parent);

    // The start-up sweep of parent: claims the folder (or lone lock file) of every run that has ended. The
    // claimed folders that hold records are returned, for the caller to offer back and to remove once they
    // are settled; the others are removed now. Names that are not a run's are left alone, and so is an entry
    // that cannot be claimed or removed (access denied): a later sweep tries again.
    [[nodiscard]] static std::vector<std::unique_ptr<WorkFolder>> ClaimEnded(const QString &parent);

    // For Begin and ClaimEnded only.
    WorkFolder(Key, const QString &parent, QString id, core::platform::InstanceLock lock);
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    // Lets go of the lock. The files and the lock file stay, for a later run to claim.
    ~WorkFolder();

    [[nodiscard]] const QString &Id() const { return m_id; }
    [[nodiscard]] const QString &Path() const { return m_path; }
    // A fresh path in the folder, named by a new GUID and the extension ("pdf" and ".pdf" alike); no file is
    // made.
    [[nodiscard]] QString NewFilePath(const QString &extension) const;
    // The full paths of the records, sorted by name.
    [[nodiscard]] QStringList Records() const;
    // Deletes the folder with everything in it, then its lock file, and lets go of the lock: how a run that
    // ends normally cleans up, and how a claimed folder with nothing left to give back goes. True when all
    // of it went; what could not be deleted is left for a later sweep. Later calls do nothing.
    bool Remove();

private:
    // The folder of id when no live run holds it, or null.
    [[nodiscard]] static std::unique_ptr<WorkFolder> Claim(const QString &parent, const QString &id);

    QString m_id;
    QString m_path;
    QString m_lockPath;
    std::optional<core::platform::InstanceLock> m_lock;
};

} // namespace quorin::core::filesystem
