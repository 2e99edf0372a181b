/*
 * Turns the textual values of the theme into Qt types: font stacks into family names, shadow lists
 * into numbers and colours, colour texts into QColor and back. ParseColor does the checking for
 * colours and reports bad text as nullopt, which BuiltInColor and BoxShadows::Parse turn into a
 * FormatException.
 */
#include "ui/theming/ResourceValues.h"

#include "platform/core/Errors.h"

#include <QFontDatabase>
#include <QRegularExpression>

namespace quorin::ui::theming {

namespace {

// "fonts:Inter#Inter" gives "Inter"; without a '#' the result is empty, which InstalledFamilies
// drops.
QString LinuxFamily(const QString &entry)
{
    if (entry.startsWith(QLatin1String("fonts:"))) {
        // An embedded-collection reference "fonts:<collection>#<family>": Inter comes from fonts-inter.
        return entry.section(QLatin1Char('#'), 1);
    }
    if (entry == QLatin1String("sans-serif")) {
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    if (entry == QLatin1String("monospace")) {
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    return entry;
}

} // namespace

QStringList FontFamily::InstalledFamilies() const
{
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString &entry : Stack.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString family = LinuxFamily(entry.trimmed());
        if (!family.isEmpty() && installed.contains(family) && !families.contains(family)) {
            families.append(family);
        }
    }
    // Appended without the installed test, so the list has at least one entry even when nothing in
    // the stack is present.
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (!families.contains(fallback)) {
        families.append(fallback);
    }
    return families;
}

BoxShadows BoxShadows::Parse(const QString &text)
{
    BoxShadows shadows{text, {}};
    if (text.trimmed() == QLatin1String("none")) {
        return shadows;
    }
    // "0 2 8 0 #40000000" gives offsets 0 and 2, blur 8, spread 0 and black at alpha 64. This
    // split keeps empty parts, so an empty text or a trailing comma throws.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QStringList fields = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const std::optional<QColor> color = fields.size() == 5 ? ParseColor(fields[4]) : std::nullopt;
        if (!color) {
            throw core::FormatException(QStringLiteral("The shadow text is not valid: %1").arg(text));
        }
        BoxShadow shadow{0, 0, 0, 0, *color};
        // The pointers stand in the order of the fields in the text.
        double *numbers[] = {&shadow.OffsetX, &shadow.OffsetY, &shadow.Blur, &shadow.Spread};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            *numbers[i] = fields[i].toDouble(&ok);
            if (!ok) {
                throw core::FormatException(QStringLiteral("The shadow text is not valid: %1").arg(text));
            }
        }
        shadows.Items.append(shadow);
    }
    return shadows;
}

std::optional<QColor> ParseColor(const QString &text)
{
    // Checked first because QColor also accepts names such as "red" and short forms such as
    // "#F00".
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    // QColor reads eight digits as alpha first, as the tables write them.
    return QColor(text);
}

QColor BuiltInColor(const char *text)
{
    const std::optional<QColor> color = ParseColor(QString::fromLatin1(text));
    if (!color) {
        throw core::FormatException(QStringLiteral("Not a colour: %1").arg(QString::fromLatin1(text)));
    }
    return *color;
}

QString ColorText(const QColor &color)
{
    // Opaque colours lose their alpha digits: "#FFFF0000" comes back as "#FF0000", while
    // "#80FF0000" keeps all eight. ParseColor reads both forms.
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toUpper();
}

} // namespace quorin::ui::theming
