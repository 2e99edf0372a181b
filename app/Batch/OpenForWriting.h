#pragma once

#include <QString>

namespace lumivelle::batch {

// Whether a process of this user holds the file at path open for writing: every open file of the
// processes whose /proc entries this user may read is compared with it by device and inode. Processes of
// other users are not visible and count as not writing. False when the file cannot be looked at.
// Blocking (it walks /proc); call it off the UI thread.
[[nodiscard]] bool IsOpenForWriting(const QString &path);

} // namespace lumivelle::batch
