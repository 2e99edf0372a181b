#pragma once

#include "platform/core/Errors.h"

namespace quorin::pdfengine::writing {

// A damaged file, whatever the fault: the sentence is what the user reads.
[[nodiscard]] core::InvalidDataException Damaged(const QString &sentence);

} // namespace quorin::pdfengine::writing
