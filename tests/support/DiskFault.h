#pragma once

#include "platform/core/filesystem/CheckedFileDevice.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <memory>

namespace vellix::testing {

// While it lives, the disk refuses one step of the files the atomic writer writes, in this process (and
// so in an in-process worker), as a full disk would: the nth step of the given kind fails with error
// (ENOSPC unless told). With nth 0 nothing fails and the steps are only counted; with a negative nth
// every step of the kind fails (a disk that stays full). With a folder, only the
// files written under it count (the disk that holds it is full; others are not), and of those none whose
// name ends in skippedSuffix when one is given.
class DiskFault
{
public:
    using DiskStep = quorin::core::filesystem::DiskStep;

    DiskFault(DiskStep step, int nth, int error = ENOSPC, const QString &folder = {}, const QString &skippedSuffix = {})
    {
        quorin::core::filesystem::CheckedFileDevice::SetDiskFaultForTests(
            [seen = m_seen, step, nth, error, prefix = folder.isEmpty() ? folder : folder + QLatin1Char('/'),
                skippedSuffix](DiskStep at, const QString &target) {
                if (at != step || !target.startsWith(prefix)
                    || (!skippedSuffix.isEmpty() && target.endsWith(skippedSuffix))) {
                    return 0;
                }
                const int count = seen->fetch_add(1) + 1;
                return count == nth || nth < 0 ? error : 0;
            });
    }
    ~DiskFault() { quorin::core::filesystem::CheckedFileDevice::SetDiskFaultForTests({}); }
    DiskFault(const DiskFault &) = delete;
    DiskFault &operator=(const DiskFault &) = delete;

    // How many steps of the kind were taken (or refused) so far.
    [[nodiscard]] int Seen() const { return m_seen->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_seen = std::make_shared<std::atomic<int>>(0);
};

} // namespace vellix::testing
