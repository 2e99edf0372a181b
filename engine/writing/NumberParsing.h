#pragma once

#include <QStringView>

namespace quorin::pdfengine::writing::NumberParsing {

// Strict decimal integers from untrusted file text: an optional sign (none for the unsigned form) and
// digits only. Malformed text throws FormatException and a value outside the type's range throws it
// with an overflow sentence, so no offset or count from a file is ever silently truncated.
[[nodiscard]] qint32 ParseInt32(QStringView text);
[[nodiscard]] qint64 ParseInt64(QStringView text);
[[nodiscard]] quint64 ParseUInt64(QStringView text);

// The value of one hexadecimal digit; FormatException for any other character.
[[nodiscard]] int HexDigit(QChar c);

} // namespace quorin::pdfengine::writing::NumberParsing
