#pragma once

#include "platform/core/Json.h"

namespace lumivelle::reader {

// The reader's ribbon as the user left it: the selected ribbon tab and whether only the tab names show.
struct RibbonState {
    // The ribbon has seven tabs, 0 to 6.
    static constexpr int LastTab = 6;

    int Tab = 0;
    bool Collapsed = false;

    // The state with Tab limited to the ribbon's tabs: below 0 gives the first, above LastTab the last.
    [[nodiscard]] RibbonState Clamped() const;

    friend bool operator==(const RibbonState &, const RibbonState &) = default;
};

// Every key in the order tab, collapsed.
void to_json(quorin::core::Json &json, const RibbonState &state);
// Missing keys keep their defaults; the tab index is read as stored, not clamped.
void from_json(const quorin::core::Json &json, RibbonState &state);

} // namespace lumivelle::reader
