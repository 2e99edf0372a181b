/*
 * Turns numbers, dates and variants into text under a format string and a locale. Composite cuts a
 * template into items and hands each argument to Value, which picks Integer, Number or DateTime by
 * the stored type. Number and Integer strip digit grouping from the locale, let ParseStandard tell
 * a letter format from a custom pattern, and pass to each other the formats the other one handles.
 * DateTime rewrites short formats as full patterns and calls itself once more with them.
 * RoundHalfToEven stands apart and is not used by the formatters.
 */
#include "platform/core/Formatting.h"

#include "platform/core/Errors.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariant>

#include <cfenv>
#include <cmath>

namespace quorin::core {

// Shifts the wanted decimals in front of the point, rounds to a whole number and shifts back. With
// two digits 0.125 becomes 12.5, then 12, then 0.12; with none, 2.5 gives 2 and 3.5 gives 4.
double RoundHalfToEven(double value, int digits)
{
    if (digits < 0 || digits > 15) {
        throw ArgumentOutOfRangeException(QStringLiteral("digits"));
    }
    if (!std::isfinite(value)) {
        return value;
    }
    // nearbyint rounds with the current mode, which is round-to-nearest-even unless someone changed it.
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    // Scaling can overflow, as 1e300 does with 15 digits. A number that large has no decimals to
    // round, so it is returned unchanged.
    if (!std::isfinite(scaled)) {
        return value;
    }
    return std::nearbyint(scaled) / scale;
}

namespace Format {

namespace {

// Only the formats that ask for digit grouping (N, P, "#,##0") group; every other format writes
// the digits plain, whatever the culture's default.
QLocale WithoutGrouping(const QLocale &locale)
{
    QLocale plain = locale;
    // This replaces the whole set of number options, not just the grouping flag.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain;
}

QLocale WithGrouping(const QLocale &locale)
{
    QLocale grouped = locale;
    // The C locale omits group separators by default, so clearing the options is what makes "N"
    // group in the invariant culture.
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return grouped;
}

// Splits a standard numeric format such as "N2" into its letter and precision; nothing for a custom one.
struct StandardFormat {
    QChar Letter;
    // -1 means that no precision was given; the caller then applies the default of the letter.
    int Precision = -1;
};

// Accepts one letter with at most two digits after it: "N2" gives N and 2, "G" gives G and -1.
// Longer text such as "N100" yields nothing and is then read as a custom pattern.
std::optional<StandardFormat> ParseStandard(QStringView format)
{
    if (format.isEmpty() || !format.front().isLetter()) {
        return std::nullopt;
    }
    const QStringView digits = format.mid(1);
    if (digits.size() > 2) {
        return std::nullopt;
    }
    // The letter is stored in upper case, so "n2" equals "N2". Integer looks at the original
    // format again to choose the case of hexadecimal digits.
    StandardFormat standard {format.front().toUpper(), -1};
    if (!digits.isEmpty()) {
        bool ok = false;
        standard.Precision = digits.toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    return standard;
}

// The sign is set aside so that width counts digits only: "-5" with width 3 gives "-005". A width
// of -1 adds nothing, so a missing precision can be passed straight in.
QString PadDigits(QString digits, int width)
{
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) {
        digits.remove(0, 1);
    }
    if (digits.size() < width) {
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// Custom numeric patterns: literals around one run of "0", "#", "," and "." placeholders, an optional
// "%" that scales by 100, and quoted literals.
QString CustomNumber(double value, QStringView format, const QLocale &locale)
{
    QString prefix;
    QString suffix;
    int integerZeros = 0;
    int fractionZeros = 0;
    int fractionHashes = 0;
    bool grouping = false;
    bool inFraction = false;
    bool seenPlaceholder = false;
    bool percent = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // Literals go to the prefix until the first placeholder or decimal point and to the suffix
        // from then on, even when more placeholders follow.
        QString &literal = seenPlaceholder ? suffix : prefix;
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenPlaceholder = true;
            if (inFraction) {
                (c == QLatin1Char('0') ? fractionZeros : fractionHashes)++;
            } else if (c == QLatin1Char('0')) {
                ++integerZeros;
            }
        } else if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
            seenPlaceholder = true;
        } else if (c == QLatin1Char(',') && seenPlaceholder && !inFraction) {
            // The position of the comma does not matter: one after a placeholder in the integer
            // part turns on grouping for the whole number. Elsewhere a comma is a literal.
            grouping = true;
        } else if (c == QLatin1Char('%')) {
            // The sign is kept where it stands, and the scaling waits until the whole pattern is
            // read. With "0.0%", 0.256 gives "25.6%".
            percent = true;
            literal += locale.percent();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            const qsizetype stop = end < 0 ? format.size() : end;
            literal += format.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            literal += format[++i];
        } else {
            literal += c;
        }
    }
    if (percent) {
        value *= 100.0;
    }
    const int maxFraction = fractionZeros + fractionHashes;
    // The number is first written with the largest number of decimals allowed, which also rounds
    // it; optional zeros are cut afterwards.
    QString text = (grouping ? WithGrouping(locale) : locale).toString(value, 'f', maxFraction);
    const QChar point = locale.decimalPoint().front();
    if (maxFraction > fractionZeros) {
        // Optional digits ("#") after the point are dropped when they are trailing zeros.
        const qsizetype dot = text.indexOf(point);
        // For 1.5 under "0.0#" the text "1.50" shrinks to "1.5", because the first decimal is
        // required. For 2 under "0.#" no decimal is left, so the point goes too and "2" remains.
        qsizetype keep = text.size();
        while (keep > dot + 1 + fractionZeros && text[keep - 1] == QLatin1Char('0')) {
            --keep;
        }
        if (keep == dot + 1) {
            keep = dot;
        }
        text.truncate(keep);
    }
    // Only the integer part is padded, so it is split off at the point first: -1.5 under "000.0"
    // gives "-001.5".
    if (!grouping && integerZeros > 1) {
        const qsizetype dot = text.indexOf(point);
        const QString integerPart = dot < 0 ? text : text.left(dot);
        text = PadDigits(integerPart, integerZeros) + (dot < 0 ? QString() : text.mid(dot));
    } else if (integerZeros == 0 && text.startsWith(QStringLiteral("0") + point)) {
        text.remove(0, 1);
    }
    // A small negative value can round to zero and keep its sign, as -0.3 does under "0". This
    // comes after the trimming, which can also leave "-0" behind.
    if (text == QStringLiteral("-0")) {
        text = QStringLiteral("0");
    }
    return prefix + text + suffix;
}

} // namespace

QLocale Invariant()
{
    return QLocale::c();
}

QString Number(double value, QStringView format, const QLocale &culture)
{
    const QLocale locale = WithoutGrouping(culture);
    const std::optional<StandardFormat> standard = ParseStandard(format);
    if (!standard) {
        // An empty format gives the shortest text that reads back as the same double.
        return format.isEmpty() ? locale.toString(value, 'g', QLocale::FloatingPointShortest)
                                : CustomNumber(value, format, locale);
    }
    const int precision = standard->Precision;
    switch (standard->Letter.unicode()) {
    case 'N':
        return WithGrouping(locale).toString(value, 'f', precision < 0 ? 2 : precision);
    case 'F':
        return locale.toString(value, 'f', precision < 0 ? 2 : precision);
    case 'P':
        // The value is scaled by 100 and a space is set before the sign: 0.5 under "P0" gives "50
        // %". In a custom pattern the sign stands without that space unless the pattern has one.
        return WithGrouping(locale).toString(value * 100.0, 'f', precision < 0 ? 2 : precision) + QLatin1Char(' ')
            + locale.percent();
    case 'E':
        return locale.toString(value, 'e', precision < 0 ? 6 : precision).toUpper();
    case 'D':
    case 'X':
        // The cast cuts the fraction, so 7.9 under "D3" gives "007". The value must fit in a
        // qint64. Integer handles both letters itself, so the call does not come back here.
        return Integer(static_cast<qint64>(value), format, locale);
    case 'G':
    case 'R':
        // Here the precision counts significant digits, not decimals; zero or none means the
        // shortest exact text.
        return precision <= 0 ? locale.toString(value, 'g', QLocale::FloatingPointShortest)
                              : locale.toString(value, 'g', precision);
    default:
        throw FormatException(QStringLiteral("Format string '%1' is not supported.").arg(format));
    }
}

QString Integer(qint64 value, QStringView format, const QLocale &culture)
{
    const QLocale locale = WithoutGrouping(culture);
    const std::optional<StandardFormat> standard = ParseStandard(format);
    if (format.isEmpty()) {
        return locale.toString(value);
    }
    if (standard && standard->Letter == QLatin1Char('D')) {
        // -42 under "D5" gives "-00042".
        return PadDigits(locale.toString(value), standard->Precision);
    }
    if (standard && standard->Letter == QLatin1Char('X')) {
        const bool upper = format.front().isUpper();
        // The unsigned cast writes a negative value as its 64-bit two's complement, so -1 becomes
        // sixteen "f" digits. 255 gives "00FF" under "X4" and "ff" under "x".
        QString hex = QString::number(static_cast<quint64>(value), 16);
        hex = upper ? hex.toUpper() : hex;
        return PadDigits(hex, standard->Precision);
    }
    // The remaining formats go through double, which is exact only up to 2^53; larger integers may
    // lose their last digits.
    return Number(static_cast<double>(value), format, locale);
}

namespace {

// Counts how often the character at i repeats, starting at i.
qsizetype RunLength(QStringView format, qsizetype i)
{
    qsizetype n = 1;
    while (i + n < format.size() && format[i + n] == format[i]) {
        ++n;
    }
    return n;
}

// width is a minimum: a longer number is written in full, so 2024 with width 1 stays "2024".
QString Padded(int value, qsizetype width)
{
    return QStringLiteral("%1").arg(value, static_cast<int>(width), 10, QLatin1Char('0'));
}

// An offset of -12600 seconds gives "-3", "-03" or "-03:30" for widths 1, 2 and 3. The sign is
// taken before abs() removes it.
QString OffsetText(int offsetSeconds, qsizetype width)
{
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int minutes = std::abs(offsetSeconds) / 60;
    if (width == 1) {
        return sign + QString::number(minutes / 60);
    }
    if (width == 2) {
        return sign + Padded(minutes / 60, 2);
    }
    return sign + Padded(minutes / 60, 2) + QLatin1Char(':') + Padded(minutes % 60, 2);
}

// Fraction of the second with the given number of digits; QDateTime keeps milliseconds only.
QString Fraction(const QDateTime &value, qsizetype digits, bool trimZeros)
{
    // Three millisecond digits and four zeros make seven, the most that AppendDateField asks for.
    // Extra digits are cut, not rounded: 45 ms with two digits gives "04".
    QString text = Padded(value.time().msec(), 3) + QStringLiteral("0000");
    text.truncate(digits);
    if (trimZeros) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
    }
    return text;
}

// Case matters here, and the patterns are the same for every locale. An empty result marks an
// unknown letter, which DateTime turns into a FormatException.
QString StandardDatePattern(QChar letter)
{
    switch (letter.unicode()) {
    case 'd':
        return QStringLiteral("MM/dd/yyyy");
    case 'D':
        return QStringLiteral("dddd, dd MMMM yyyy");
    case 't':
        return QStringLiteral("HH:mm");
    case 'T':
        return QStringLiteral("HH:mm:ss");
    case 'g':
        return QStringLiteral("MM/dd/yyyy HH:mm");
    case 'G':
        return QStringLiteral("MM/dd/yyyy HH:mm:ss");
    case 's':
        return QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    case 'u':
        // The "Z" is copied as a literal and no time zone is converted, so the value should
        // already be in UTC.
        return QStringLiteral("yyyy-MM-dd HH:mm:ssZ");
    default:
        return {};
    }
}

void AppendDateField(QString &out, const QDateTime &value, QChar c, qsizetype n, const QLocale &locale)
{
    const QDate date = value.date();
    const QTime time = value.time();
    switch (c.unicode()) {
    case 'y':
        // Two letters keep the last two digits of the year, 2024 giving "24"; other counts pad the
        // full year to that width.
        out += n == 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), n);
        break;
    case 'M':
        out += n >= 4 ? locale.monthName(date.month(), QLocale::LongFormat)
            : n == 3  ? locale.monthName(date.month(), QLocale::ShortFormat)
                      : Padded(date.month(), n);
        break;
    case 'd':
        out += n >= 4 ? locale.dayName(date.dayOfWeek(), QLocale::LongFormat)
            : n == 3  ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                      : Padded(date.day(), n);
        break;
    case 'H':
        out += Padded(time.hour(), std::min<qsizetype>(n, 2));
        break;
    case 'h':
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        out += Padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, std::min<qsizetype>(n, 2));
        break;
    case 'm':
        out += Padded(time.minute(), std::min<qsizetype>(n, 2));
        break;
    case 's':
        out += Padded(time.second(), std::min<qsizetype>(n, 2));
        break;
    case 'f':
    case 'F':
        out += Fraction(value, std::min<qsizetype>(n, 7), c == QLatin1Char('F'));
        break;
    case 't':
        // One letter keeps the first character of the marker; left(-1) returns the whole text.
        out += (time.hour() < 12 ? locale.amText() : locale.pmText()).left(n == 1 ? 1 : -1);
        break;
    case 'z':
        out += OffsetText(value.offsetFromUtc(), std::min<qsizetype>(n, 3));
        break;
    case 'K':
        // Only a value marked as UTC gets "Z"; a local time with no offset gets "+00:00".
        out += value.timeSpec() == Qt::UTC ? QStringLiteral("Z") : OffsetText(value.offsetFromUtc(), 3);
        break;
    default:
        out += QString(n, c);
        break;
    }
}

} // namespace

QString DateTime(const QDateTime &value, QStringView format, const QLocale &locale)
{
    // This must precede the one-letter branch, because StandardDatePattern has no entry for "O"
    // and the format would be refused.
    if (format == QLatin1String("O") || format == QLatin1String("o")) {
        return DateTime(value, QStringLiteral("yyyy-MM-ddTHH:mm:ss.fffffffK"), locale);
    }
    if (format.isEmpty()) {
        return DateTime(value, QStringLiteral("G"), locale);
    }
    if (format.size() == 1) {
        const QString pattern = StandardDatePattern(format.front());
        if (pattern.isEmpty()) {
            throw FormatException(QStringLiteral("Format string '%1' is not supported.").arg(format));
        }
        return DateTime(value, pattern, locale);
    }
    const QStringView pattern = format;
    // These letters must match the cases in AppendDateField: one that is absent here is copied as
    // literal text and its case is not reached.
    static const QString fields = QStringLiteral("yMdHhmsfFtzK");
    QString out;
    // The loop head has no increment; each branch moves i past what it has consumed.
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
        } else if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            out += pattern[i + 1];
            i += 2;
        } else if (fields.contains(c)) {
            const qsizetype n = RunLength(pattern, i);
            AppendDateField(out, value, c, n, locale);
            i += n;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString Value(const QVariant &value, QStringView format, const QLocale &locale)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
        return Integer(value.toLongLong(), format, locale);
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Integer(static_cast<qint64>(value.toULongLong()), format, locale);
    case QMetaType::Double:
    case QMetaType::Float:
        return Number(value.toDouble(), format, locale);
    case QMetaType::QDateTime:
        return DateTime(value.toDateTime(), format, locale);
    default:
        return value.toString();
    }
}

// Copies literal text and replaces each item of the form index, optional alignment, optional
// format. "{0,6:N0}" with 1234 gives "1,234" with one space in front.
QString Composite(QStringView format, const QVariantList &args, const QLocale &locale)
{
    const auto malformed = [] { return FormatException(QStringLiteral("Input string was not in a correct format.")); };
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('}')) {
            // A doubled brace stands for one literal brace; a lone closing one is an error.
            if (i + 1 < format.size() && format[i + 1] == QLatin1Char('}')) {
                ++i;
                out += c;
                continue;
            }
            throw malformed();
        }
        if (c != QLatin1Char('{')) {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('{')) {
            ++i;
            out += c;
            continue;
        }
        // The first closing brace ends the item, so an item format cannot contain one.
        const qsizetype end = format.indexOf(QLatin1Char('}'), i + 1);
        if (end < 0) {
            throw malformed();
        }
        const QStringView item = format.mid(i + 1, end - i - 1);
        // Splitting at the first colon keeps later ones in the format, as in "{0:HH:mm}". The
        // comma is then sought only before the colon, so the one in "{0:#,##0}" is not taken for
        // an alignment.
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        const QStringView head = colon < 0 ? item : item.left(colon);
        const QStringView itemFormat = colon < 0 ? QStringView() : item.mid(colon + 1);
        const qsizetype comma = head.indexOf(QLatin1Char(','));
        bool ok = false;
        const int index = (comma < 0 ? head : head.left(comma)).trimmed().toInt(&ok);
        int alignment = 0;
        // The second toInt overwrites ok, so it runs only if the index was read properly.
        if (ok && comma >= 0) {
            alignment = head.mid(comma + 1).trimmed().toInt(&ok);
        }
        if (!ok || index < 0) {
            throw malformed();
        }
        if (index >= args.size()) {
            throw FormatException(QStringLiteral("Index (zero based) must be greater than or equal to zero and less "
                                                 "than the size of the argument list."));
        }
        const QString text = Value(args.at(index), itemFormat, locale);
        // A positive alignment pads on the left, a negative one on the right. It is a minimum
        // width, so longer text is not cut.
        out += alignment >= 0 ? text.rightJustified(alignment, QLatin1Char(' '))
                              : text.leftJustified(-alignment, QLatin1Char(' '));
        i = end;
    }
    return out;
}

} // namespace Format

} // namespace quorin::core
