#pragma once

#include "app/HandSignatures/HandSignature.h"

#include <QByteArray>

#include <vector>

namespace lumivelle::signing::SignatureJson {

// The saved signatures as the file holds them: one compact JSON array, members in a fixed order, a member
// whose value is its type's default left out, whole numbers without a fraction.
[[nodiscard]] QByteArray Serialize(const std::vector<HandSignature> &signatures);

// The signatures of a file's bytes (a leading byte-order mark is allowed). Members come in any order,
// unknown ones are ignored and an absent or null one keeps the constructor's value. A null element, a
// null stroke and a stroke of fewer than two numbers are skipped, and so is a drawn signature left with
// no stroke. Anything else that is not exactly the format (comments, trailing commas, a string where a
// number belongs, an object at the top) throws FormatException.
[[nodiscard]] std::vector<HandSignature> Parse(const QByteArray &bytes);

} // namespace lumivelle::signing::SignatureJson
