/*
 * Converts the stored dismissal to and from JSON.
 */
#include "ui/Pages/DefaultAppState.h"

namespace quorin::ui::pages {

void to_json(core::Json &json, const DefaultAppState &state)
{
    json = core::Json::object();
    json["promptDismissed"] = state.PromptDismissed;
}

void from_json(const core::Json &json, DefaultAppState &state)
{
    // Starting from defaults makes a document without the member read as not dismissed, whatever
    // the caller's object held before.
    state = DefaultAppState();
    const auto found = json.find("promptDismissed");
    if (found == json.end()) {
        return;
    }
    if (!found->is_boolean()) {
        throw core::Json::type_error::create(302, "\"promptDismissed\" must be a boolean", nullptr);
    }
    state.PromptDismissed = found->get<bool>();
}

} // namespace quorin::ui::pages
