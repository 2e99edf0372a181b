#pragma once

#include "platform/core/Json.h"

namespace quorin::ui::pages {

// Whether the user turned the default-app offer down ("Not now"), kept across runs in the state store
// under "state.defaultApp" as {"promptDismissed": true}.
struct DefaultAppState {
    static constexpr const char *StateName = "state.defaultApp";

    bool PromptDismissed = false;

    friend bool operator==(const DefaultAppState &, const DefaultAppState &) = default;
};

// A member of another type than a boolean refuses the document with a json type error.
void to_json(core::Json &json, const DefaultAppState &state);
void from_json(const core::Json &json, DefaultAppState &state);

} // namespace quorin::ui::pages
