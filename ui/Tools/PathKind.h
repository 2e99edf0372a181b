#pragma once

#include <QtGlobal>

namespace quorin::ui::tools {

// Which picker a path input opens: a file to read, a file to write, or a folder.
enum class PathKind : qint32 { OpenFile = 0, SaveFile = 1, Folder = 2 };

} // namespace quorin::ui::tools
