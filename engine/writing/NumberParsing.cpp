/*
 * Turns decimal text into integers by having the signed and unsigned parsers share one digit loop,
 * which tests the target type's limit before each step, and maps single hexadecimal digits to
 * their values.
 */
#include "engine/writing/NumberParsing.h"

#include "platform/core/Errors.h"

#include <limits>

namespace quorin::pdfengine::writing::NumberParsing {

namespace {

core::FormatException Malformed()
{
    return core::FormatException(QStringLiteral("The input string was not in a correct format."));
}

core::FormatException Overflow()
{
    return core::FormatException(QStringLiteral("The number is too large or too small for its type."));
}

// Accumulates the digits as a magnitude, refusing anything that does not fit in limit.
quint64 Magnitude(QStringView digits, quint64 limit)
{
    if (digits.isEmpty()) {
        throw Malformed();
    }
    quint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            throw Malformed();
        }
        const auto digit = quint64(c.unicode() - u'0');
        // Tested before multiplying, so value never wraps. With limit 2147483647 and value
        // 214748364, digit 7 gives 2147483640 / 10 = 214748364 and passes, while digit 8 gives
        // 214748363 and throws.
        if (value > (limit - digit) / 10) {
            throw Overflow();
        }
        value = value * 10 + digit;
    }
    return value;
}

template <typename T>
T ParseSigned(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = (negative || text.startsWith(u'+')) ? text.mid(1) : text;
    // A negative number may reach one further than max, so -2147483648 still fits a qint32.
    const auto limit = quint64(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    const quint64 magnitude = Magnitude(digits, limit);
    if (negative) {
        // Subtracting 1 first keeps the lowest value inside T: 2147483648 becomes 2147483647, then
        // -2147483647 - 1. Zero is taken apart because 0 - 1 would wrap.
        return magnitude == 0 ? T(0) : T(-T(magnitude - 1) - 1);
    }
    return T(magnitude);
}

} // namespace

qint32 ParseInt32(QStringView text)
{
    return ParseSigned<qint32>(text);
}

qint64 ParseInt64(QStringView text)
{
    return ParseSigned<qint64>(text);
}

quint64 ParseUInt64(QStringView text)
{
    return Magnitude(text, std::numeric_limits<quint64>::max());
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    throw Malformed();
}

} // namespace quorin::pdfengine::writing::NumberParsing
