/*
 * Plain rectangle arithmetic without state: one function picks an index into the caller's list,
 * the other clips one rectangle to another, both widening to long before they add or multiply.
 */
#include "x11/monitor_choice.h"

#include <algorithm>

int monitor_at_start(const std::vector<Monitor> &monitors)
{
    auto usable = [](const Monitor &m) { return m.width > 0 && m.height > 0; };
    const Monitor *reference = nullptr;
    // The first usable monitor stands until a primary one replaces it; a second primary changes
    // nothing.
    for (const Monitor &m : monitors)
        if (usable(m) && (!reference || (m.primary && !reference->primary)))
            reference = &m;
    if (!reference)
        return -1;
    const long px = reference->x, py = reference->y;
    int chosen = -1;
    long chosen_area = 0;
    for (size_t i = 0; i < monitors.size(); i++) {
        const Monitor &m = monitors[i];
        // Right and bottom edges are exclusive: at x 0 and width 1920, column 1919 is inside and
        // 1920 is not. The reference itself passes, so a monitor is found from here on.
        if (!usable(m) || px < m.x || py < m.y || px >= static_cast<long>(m.x) + m.width ||
            py >= static_cast<long>(m.y) + m.height)
            continue;
        long area = static_cast<long>(m.width) * m.height;
        // Strictly smaller, so of equal areas the first listed wins.
        if (chosen < 0 || area < chosen_area) {
            chosen = static_cast<int>(i);
            chosen_area = area;
        }
    }
    return chosen;
}

ScreenArea usable_part(const ScreenArea &monitor, const ScreenArea &work_area)
{
    const long left = std::max<long>(monitor.x, work_area.x), top = std::max<long>(monitor.y, work_area.y);
    const long right =
        std::min(static_cast<long>(monitor.x) + monitor.width, static_cast<long>(work_area.x) + work_area.width);
    const long bottom = std::min(static_cast<long>(monitor.y) + monitor.height,
                                 static_cast<long>(work_area.y) + work_area.height);
    if (right <= left || bottom <= top)
        return monitor;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}
