/*
 * Picks one desktop's four numbers out of a flat list and intersects that rectangle with the
 * screen, working in edges until the result is built.
 */
#include "x11/screen_area.h"

#include <algorithm>

ScreenArea usable_area(int screen_width, int screen_height, const std::vector<long> &work_areas,
                       long current_desktop)
{
    ScreenArea screen{0, 0, screen_width, screen_height};
    // Rounds down, so a trailing group of fewer than four values is not read: six values count as
    // one desktop.
    size_t desktops = work_areas.size() / 4;
    if (desktops == 0)
        return screen;
    size_t desktop = current_desktop >= 0 && static_cast<size_t>(current_desktop) < desktops
                         ? static_cast<size_t>(current_desktop)
                         : 0;
    const long *area = &work_areas[desktop * 4];
    // A window manager's numbers are not ours to trust: bounded first, so
    // the sums cannot overflow, then clipped to the screen.
    auto bounded = [](long value, long low) { return std::min(std::max(value, low), 1L << 32); };
    long x = bounded(area[0], -(1L << 32)), y = bounded(area[1], -(1L << 32));
    long left = std::max(x, 0L), top = std::max(y, 0L);
    // Added to the unclipped x, so what lies off the left edge is lost: x -10 and width 100 give
    // left 0, right 90.
    long right = std::min(x + bounded(area[2], 0), static_cast<long>(screen_width));
    long bottom = std::min(y + bounded(area[3], 0), static_cast<long>(screen_height));
    // Negative sizes, bounded to 0 above, end here too.
    if (right <= left || bottom <= top)
        return screen;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}
