#pragma once

#include <QLocale>
#include <QString>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace quorin::pdfengine::detail {

// Record fields compare like the values of a managed record: NaN equals NaN, so a record holding an
// unreadable measurement still equals a copy of itself.
[[nodiscard]] inline bool SameValue(double a, double b) noexcept
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The shortest text that reads back as the same number, without group separators.
[[nodiscard]] inline QString NumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// "Name { A = 1, B = 2 }", the diagnostic text form shared by the engine's value records.
[[nodiscard]] inline QString RecordText(const char *name,
                                       std::initializer_list<std::pair<const char *, QString>> fields)
{
    QString text = QString::fromLatin1(name) + QStringLiteral(" { ");
    bool first = true;
    for (const auto &[field, value] : fields) {
        if (!first) {
            text += QStringLiteral(", ");
        }
        first = false;
        text += QString::fromLatin1(field) + QStringLiteral(" = ") + value;
    }
    return text + QStringLiteral(" }");
}

} // namespace quorin::pdfengine::detail
