#pragma once

#include <QString>

#include <memory>

namespace quorin::ui::theming {

class ResourceDictionary;

// The one dictionary every view takes its colours, sizes, fonts and icons from: the Light, Dark and
// HighContrast colour tokens as theme dictionaries, and a root part with the shared tokens and the icons.
namespace DesignTokens {

inline constexpr const char *DefaultUiFont =
    "fonts:Inter#Inter, Segoe UI Variable Text, Segoe UI, SF Pro Text, Ubuntu, sans-serif";
inline const QString IconKeyPrefix = QStringLiteral("Icon.");

// Builds a new token dictionary. Brushes and icons are made on their first lookup and kept.
[[nodiscard]] std::shared_ptr<ResourceDictionary> Build();

// The process's one token dictionary, built on first use; the style sheet merges it into the
// application. Icon identity (and so the icon tones) relies on every view using this one.
[[nodiscard]] std::shared_ptr<const ResourceDictionary> Shared();

} // namespace DesignTokens

} // namespace quorin::ui::theming
