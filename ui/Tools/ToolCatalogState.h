#pragma once

#include "platform/core/Json.h"

#include <QStringList>

namespace quorin::ui::tools {

// What tool hubs remember between runs: the favourite and the recently used page ids, most recent first.
// Stored whole in the state store under the name "tool-catalog".
struct ToolCatalogState {
    static constexpr const char *StateKey = "tool-catalog";
    static constexpr int MaxRecent = 12;

    QStringList Favorites;
    QStringList Recent;

    friend bool operator==(const ToolCatalogState &, const ToolCatalogState &) = default;
};

// Written as {"favorites": [...], "recent": [...]}. Reading treats a missing or null list as empty; any
// other type refuses the whole document with a json type error (the state store then reads it as absent).
void to_json(core::Json &json, const ToolCatalogState &state);
void from_json(const core::Json &json, ToolCatalogState &state);

} // namespace quorin::ui::tools
