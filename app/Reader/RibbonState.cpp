/*
 * Limits the ribbon's state to valid tabs and converts it to and from JSON.
 */
#include "app/Reader/RibbonState.h"

#include "app/Reader/StateJson.h"

#include <algorithm>

namespace lumivelle::reader {

using quorin::core::Json;

RibbonState RibbonState::Clamped() const
{
    return RibbonState {std::clamp(Tab, 0, LastTab), Collapsed};
}

void to_json(Json &json, const RibbonState &state)
{
    json = Json::object();
    json["tab"] = state.Tab;
    json["collapsed"] = state.Collapsed;
}

void from_json(const Json &json, RibbonState &state)
{
    StateJson::RequireObject(json, "ribbon");
    // Reset first, so a missing key gives the default and not what state held before.
    state = RibbonState {};
    StateJson::ReadInt(json, "tab", state.Tab);
    StateJson::ReadBool(json, "collapsed", state.Collapsed);
}

} // namespace lumivelle::reader
