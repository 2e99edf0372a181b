#pragma once

#include <QString>

#include <optional>

namespace quorin::core::platform {

// An exclusive advisory lock (flock) on a file, held for the life of the object. The lock belongs to
// this open file, so a second object in the same process competes like another process would, and
// children started later do not inherit it (close-on-exec): a worker that outlives the primary
// process cannot keep the claim alive.
class InstanceLock
{
public:
    // Takes the lock, creating the file (mode 0600) when missing. Nothing when another holder has it;
    // an IOException or UnauthorizedAccessException when the file cannot be opened or locked.
    [[nodiscard]] static std::optional<InstanceLock> TryAcquire(const QString &path);

    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) noexcept;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    // Releases the lock. The file itself stays: deleting a lock file races with a process that has
    // just opened it and would let two holders lock two different files.
    ~InstanceLock();

    // Whether path still names the file this object locked. A holder that deletes its lock file as it lets
    // go leaves a waiting locker with a file no name leads to: that lock guards nothing any more.
    [[nodiscard]] bool Holds(const QString &path) const;

private:
    explicit InstanceLock(int descriptor);

    int m_descriptor = -1;
};

} // namespace quorin::core::platform
