#pragma once

#include <QtGlobal>

namespace quorin::ui::tools {

// How a note or a result row reads: None draws no status, the others their colour and icon.
enum class ToolSeverity : qint32 { None = 0, Info = 1, Success = 2, Warning = 3, Error = 4 };

} // namespace quorin::ui::tools
