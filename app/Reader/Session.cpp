/*
 * Converts a session to and from JSON, leaving each entry of the tab list to the conversions of
 * SessionTab.
 */
#include "app/Reader/Session.h"

#include "app/Reader/StateJson.h"

namespace lumivelle::reader {

using quorin::core::Json;

void to_json(Json &json, const Session &session)
{
    json = Json::object();
    json["tabs"] = session.Tabs;
    json["selected"] = session.Selected;
}

void from_json(const Json &json, Session &session)
{
    StateJson::RequireObject(json, "session");
    session = Session {};
    if (const Json *tabs = StateJson::Member(json, "tabs")) {
        if (!tabs->is_array()) {
            StateJson::Refuse("tabs", "an array");
        }
        for (const Json &tab : *tabs) {
            session.Tabs.push_back(tab.get<SessionTab>());
        }
    }
    // Not compared with the number of tabs read above, so the position can lie beyond the end of
    // the list.
    StateJson::ReadInt(json, "selected", session.Selected);
}

} // namespace lumivelle::reader
