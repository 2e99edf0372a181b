#pragma once

#include <QString>
#include <QStringList>

namespace lumivelle::batch {

// Whether a file name or path ends in ".pdf", in any letter case.
[[nodiscard]] bool IsPdfName(const QString &name);

// The files directly in folder (no subfolders, hidden ones included) whose names end in ".pdf", as
// full paths in the file system's order; none when the folder cannot be listed.
[[nodiscard]] QStringList PdfsIn(const QString &folder);

} // namespace lumivelle::batch
