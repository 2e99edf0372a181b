#pragma once

#include "app/Reader/FitMode.h"
#include "platform/core/Json.h"

#include <QString>

namespace lumivelle::reader {

// One open tab of the stored workspace session: the file the user opened (never a working copy) and
// the view to restore on it.
struct SessionTab {
    QString Path;
    int Page = 1; // 1-based
    double Zoom = 1.0;
    FitMode Fit = FitMode::Width;
    int Rotation = 0; // clockwise quarter turns, 0 to 3
    bool Pinned = false;

    friend bool operator==(const SessionTab &, const SessionTab &) = default;
};

// Every key in the order path, page, zoom, fit, rotation, pinned; the fit mode by its member name.
void to_json(quorin::core::Json &json, const SessionTab &tab);
// Missing keys keep their defaults; the fit mode is read by member name in any letter case or by number.
void from_json(const quorin::core::Json &json, SessionTab &tab);

} // namespace lumivelle::reader
