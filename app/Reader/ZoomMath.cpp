/*
 * Steps the zoom by scanning one ascending table from either end, and computes the zoom at which a
 * page fits the viewport; nothing is stored between calls.
 */
#include "app/Reader/ZoomMath.h"

#include "app/Reader/PageLayout.h"

#include <algorithm>
#include <array>

namespace lumivelle::reader::ZoomMath {

namespace {

constexpr std::array<double, 19> steps {
    0.1, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 5, 6, 8};
constexpr double stepSlack = 0.005;

} // namespace

double StepIn(double zoom)
{
    // From 1.0 the step must exceed 1.005, which gives 1.1. From 0.996 it must exceed 1.001, so 1
    // is skipped and the result is again 1.1.
    const auto next = std::find_if(steps.begin(), steps.end(), [zoom](double step) { return step > zoom + stepSlack; });
    return next == steps.end() ? MaxZoom : *next;
}

double StepOut(double zoom)
{
    const auto previous
        = std::find_if(steps.rbegin(), steps.rend(), [zoom](double step) { return step < zoom - stepSlack; });
    return previous == steps.rend() ? MinZoom : *previous;
}

double FitZoom(FitMode mode, const FitInput &input, double current)
{
    if (input.ViewportWidth <= 0 || input.WidestPage <= 0 || mode == FitMode::None) {
        return current;
    }
    const double basis = mode == FitMode::Width ? input.WidestPage : input.PageWidth;
    const double widthFit = (input.ViewportWidth - 2 * PageLayout::SidePadding - 2) / (basis * PageLayout::DipPerPoint);
    if (mode == FitMode::Width) {
        return widthFit;
    }
    const double heightFit
        = (input.ViewportHeight - 2 * PageLayout::TopPadding) / (input.PageHeight * PageLayout::DipPerPoint);
    // The tighter side decides: fits of 1.4 by width and 0.9 by height give 0.9.
    return std::min(widthFit, heightFit);
}

} // namespace lumivelle::reader::ZoomMath
