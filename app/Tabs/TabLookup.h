#pragma once

#include <QString>

#include <span>

namespace lumivelle::reader {

class PdfTabViewModel;

namespace TabLookup {

// The open tab that shows the file at path, or null. Two paths name one file only when they lead to the
// same device and inode or, when either does not exist, to byte-equal canonical paths: letter case
// counts, as it does on the file system.
[[nodiscard]] PdfTabViewModel *FindSameFile(std::span<PdfTabViewModel *const> tabs, const QString &path);

} // namespace TabLookup

} // namespace lumivelle::reader
