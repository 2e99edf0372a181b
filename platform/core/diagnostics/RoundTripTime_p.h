#pragma once

#include "platform/core/Formatting.h"

#include <QDateTime>

namespace quorin::core::diagnostics {

// A UTC time as round-trip text with seven decimal places and the offset written out:
// 2026-12-15T19:37:05.1234567+00:00 (the session marker and the system summary use it).
[[nodiscard]] inline QString RoundTripUtc(const QDateTime &time)
{
    return Format::DateTime(time.toUTC(), u"yyyy-MM-ddTHH:mm:ss.fffffffzzz");
}

} // namespace quorin::core::diagnostics
