/*
 * Tests colour text with a regular expression that the first call builds and later calls reuse.
 */
#include "ui/theming/AppearanceSettings.h"

#include <QRegularExpression>

namespace quorin::ui::theming {

bool AppearanceSettings::IsHexColor(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(text).hasMatch();
}

} // namespace quorin::ui::theming
