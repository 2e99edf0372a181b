#pragma once

#include "app/Reader/SessionTab.h"
#include "platform/core/Json.h"

#include <vector>

namespace lumivelle::reader {

// The workspace session of the main reader: its open tabs in tab-strip order and the position of the
// selected one (0 when none is selected).
struct Session {
    std::vector<SessionTab> Tabs;
    int Selected = 0;

    friend bool operator==(const Session &, const Session &) = default;
};

// Every key in the order tabs, selected.
void to_json(quorin::core::Json &json, const Session &session);
// Missing keys keep their defaults; a tab that is not an object, or any mistyped value, throws.
void from_json(const quorin::core::Json &json, Session &session);

} // namespace lumivelle::reader
