#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <QVariantList>

class QDateTime;

namespace quorin::core {

// Rounds half to even ("banker's rounding"), the rule wherever the product rounds without naming one.
// digits is the number of decimal places kept (0 to 15).
[[nodiscard]] double RoundHalfToEven(double value, int digits = 0);

// Culture-aware text formatting with the format strings of the product's string tables and file
// names: standard numeric formats (D, N, F, P, X, G with an optional precision), custom numeric
// patterns ("000", "#,##0.00", "0.#"), standard date formats (O, s, u, d, D, t, T, g, G) and custom
// date patterns ("yyyy-MM-dd HH-mm-ss", "HH:mm:ss.fff zzz"), and composite formats ("{0} of {1:N0}").
// The default culture is the invariant one, which is what files, PDF content, JSON and logs use.
namespace Format {

[[nodiscard]] QLocale Invariant();
[[nodiscard]] QString Number(double value, QStringView format, const QLocale &locale = Invariant());
[[nodiscard]] QString Integer(qint64 value, QStringView format, const QLocale &locale = Invariant());
[[nodiscard]] QString DateTime(const QDateTime &value, QStringView format, const QLocale &locale = Invariant());
// Formats one argument by its type: integers and numbers with Integer/Number, dates with DateTime,
// anything else as its text (the format is then ignored).
[[nodiscard]] QString Value(const QVariant &value, QStringView format, const QLocale &locale = Invariant());
// Throws FormatException for a malformed format or an index with no argument.
[[nodiscard]] QString Composite(QStringView format, const QVariantList &args, const QLocale &locale = Invariant());

} // namespace Format

} // namespace quorin::core
