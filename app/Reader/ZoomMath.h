#pragma once

#include "app/Reader/FitMode.h"

namespace lumivelle::reader::ZoomMath {

inline constexpr double MinZoom = 0.1;
inline constexpr double MaxZoom = 8;

// The zoom steps of the zoom buttons and the wheel: the first step above zoom (MaxZoom when none), or
// the last below it (MinZoom when none). A zoom within 0.005 of a step counts as that step.
[[nodiscard]] double StepIn(double zoom);
[[nodiscard]] double StepOut(double zoom);

// What the fitted zoom is measured against, in points as displayed, and the viewport in DIP.
struct FitInput {
    double ViewportWidth = 0;
    double ViewportHeight = 0;
    double WidestPage = 0; // the widest page of the document
    double PageWidth = 0; // the current page
    double PageHeight = 0;
};

// The zoom that fits the widest page's width (Width) or the whole current page (Page) into the
// viewport, leaving the side and top paddings free; current while the viewport is unknown or there is
// no page. Not clamped: callers clamp.
[[nodiscard]] double FitZoom(FitMode mode, const FitInput &input, double current);

} // namespace lumivelle::reader::ZoomMath
