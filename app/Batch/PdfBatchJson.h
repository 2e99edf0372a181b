#pragma once

#include "app/Batch/PdfBatchPayload.h"
#include "platform/core/Json.h"

#include <QString>

#include <optional>

namespace lumivelle::batch::PdfBatchJson {

// The payload as one compact JSON object with all 25 members under their own names, in member order:
// the two enumerations as member names, numbers in their shortest round-trip form (150, not 150.0),
// absent texts and lists as null, steps as objects of the same form. ArgumentException for a number
// that is not finite, which JSON cannot hold.
[[nodiscard]] QString Write(const PdfBatchPayload &payload);

// Reads what Write wrote, and leniently what an older or hand-made text holds: keys are matched exactly
// and unknown ones skipped, a missing key keeps the member's default, the enumerations may be names or
// integers. Nothing when the whole text is the JSON null. FormatException, with the parser's own message,
// for text that is not JSON, and for a member of the wrong JSON type (a number in quotes, a fraction for
// an integer member, a negative colour, an unknown action name).
[[nodiscard]] std::optional<PdfBatchPayload> Read(const QString &text);

// The same form as a JSON object, for files that keep payloads among other data (saved workflows).
[[nodiscard]] quorin::core::Json ToJson(const PdfBatchPayload &payload);
// FormatException when value is not an object or a member has the wrong JSON type.
[[nodiscard]] PdfBatchPayload FromJson(const quorin::core::Json &value);

} // namespace lumivelle::batch::PdfBatchJson
