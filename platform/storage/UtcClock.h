#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace quorin::storage {

// A replaceable source of the current UTC time, so time-dependent rules can be tested without waiting.
using UtcClock = std::function<QDateTime()>;

// The system clock in UTC.
[[nodiscard]] UtcClock SystemClock();

// The stored form of a time: UTC round-trip text with seven fractional digits and the offset +00:00
// ("2026-01-31T09:05:00.1230000+00:00"), so text order is time order.
[[nodiscard]] QString FormatStoredTime(const QDateTime &time);

// Reads a stored time back; throws FormatException for text that is not such a time.
[[nodiscard]] QDateTime ParseStoredTime(const QString &text);

} // namespace quorin::storage
