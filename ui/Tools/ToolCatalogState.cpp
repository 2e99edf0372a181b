/*
 * Converts the favourite and recent ids to a JSON object and back, using one pair of helpers for
 * both lists.
 */
#include "ui/Tools/ToolCatalogState.h"

namespace quorin::ui::tools {

namespace {

QStringList ReadIds(const core::Json &json, const char *name)
{
    const auto member = json.find(name);
    if (member == json.end() || member->is_null()) {
        return {};
    }
    QStringList ids;
    // get_ref throws when the member is not an array; iterating over the member directly would
    // also accept an object or a single value.
    for (const core::Json &id : member->get_ref<const core::Json::array_t &>()) {
        ids.append(id.get<QString>());
    }
    return ids;
}

core::Json WriteIds(const QStringList &ids)
{
    core::Json array = core::Json::array();
    for (const QString &id : ids) {
        array.push_back(id);
    }
    return array;
}

} // namespace

void to_json(core::Json &json, const ToolCatalogState &state)
{
    json = core::Json::object();
    json["favorites"] = WriteIds(state.Favorites);
    json["recent"] = WriteIds(state.Recent);
}

void from_json(const core::Json &json, ToolCatalogState &state)
{
    // The reset comes first, so nothing the target held before survives, even when a list then
    // fails to read.
    state = ToolCatalogState {};
    state.Favorites = ReadIds(json, "favorites");
    state.Recent = ReadIds(json, "recent");
}

} // namespace quorin::ui::tools
