/*
 * Hit tests for a selection frame, with points given in the frame's own coordinates.
 */
#include "app/Reader/MarkFrame.h"

#include <array>
#include <cmath>

namespace lumivelle::reader {

int MarkFrame::HandleAt(double x, double y) const
{
    if (!Resizable) {
        return -1;
    }
    const std::array<std::array<double, 2>, 4> corners {
        {{Left, Top}, {Right(), Top}, {Right(), Bottom()}, {Left, Bottom()}}};
    // Order decides where squares overlap: on a 12 by 12 frame at 0, 0 the point 6, 6 is within
    // reach of all four corners and gives 0.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(x - corners[i][0]) <= Handle && std::abs(y - corners[i][1]) <= Handle) {
            return i;
        }
    }
    return -1;
}

bool MarkFrame::Contains(double x, double y, double margin) const
{
    return Left - margin <= x && x <= Right() + margin && Top - margin <= y && y <= Bottom() + margin;
}

} // namespace lumivelle::reader
