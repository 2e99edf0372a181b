#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorin::ui::theming {

class IconGeometry;
class ThemeResources;

// Colours icons by meaning: an icon showing one of the set's geometries carries the style class
// "tone-<tone>" of that geometry, and the styles map each tone class to a tone brush. Geometries are
// recognised by identity, so only the icon set's own objects get a tone. UI thread only.
namespace IconTones {

// Icon name (without "Icon.") to tone, 101 entries in their fixed order.
[[nodiscard]] const std::vector<std::pair<QString, QString>> &Map();

// "tone-blue", "tone-purple", … in order of first appearance in the map.
[[nodiscard]] const QStringList &ToneClasses();

// The tone of this very geometry object as the application's icon resources hold it, or an empty
// string. The table is built on first use from app and kept for the life of the process.
[[nodiscard]] QString ToneOf(const IconGeometry *geometry, const ThemeResources *app);

// The classes an icon showing geometry carries: every tone class removed, then the geometry's tone
// class added when it has a tone. Other classes keep their order.
[[nodiscard]] QStringList Apply(QStringList classes, const IconGeometry *geometry, const ThemeResources *app);

} // namespace IconTones

} // namespace quorin::ui::theming
