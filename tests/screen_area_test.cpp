/*
 * Feeds a table of work-area lists and desktop numbers to usable_area for a 1920x1080 screen and
 * compares each returned rectangle with the expected one.
 */
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "x11/screen_area.h"

namespace {

TEST(UsableArea, TheCurrentDesktopsWorkAreaOnTheScreenElseTheScreen)
{
    struct AreaCase {
        const char *what;
        // Four numbers per desktop: x, y, width, height. Desktop 1 takes the second four, here 60,
        // 0, 1860, 1080.
        std::vector<long> work_areas;
        // Both -1 and a number past the list are expected to give the first desktop's area.
        long desktop;
        int x, y, width, height;
    };
    // Areas are clipped to the screen: y 500 with height 4000 leaves 1080 - 500 = 580 rows.
    const AreaCase cases[] = {
        {"none published", {}, 0, 0, 0, 1920, 1080},
        {"a panel at the top", {0, 27, 1920, 1053}, 0, 0, 27, 1920, 1053},
        {"the current of two desktops", {0, 0, 1920, 1080, 60, 0, 1860, 1080}, 1, 60, 0, 1860, 1080},
        {"a current desktop beyond the list", {0, 27, 1920, 1053, 0, 0, 800, 600}, 5, 0, 27, 1920, 1053},
        {"no current desktop published", {0, 27, 1920, 1053}, -1, 0, 27, 1920, 1053},
        {"fewer than four numbers", {0, 0, 800}, 0, 0, 0, 1920, 1080},
        {"reaching beyond the screen", {-100, 500, 4000, 4000}, 0, 0, 500, 1920, 580},
        {"empty", {0, 0, 0, 0}, 0, 0, 0, 1920, 1080},
        {"off the screen", {3000, 0, 500, 500}, 0, 0, 0, 1920, 1080},
        {"numbers that would overflow a sum", {LONG_MAX, LONG_MAX, LONG_MAX, LONG_MAX}, 0, 0, 0, 1920, 1080},
        {"a huge extent from the corner", {0, 0, LONG_MAX, LONG_MAX}, 0, 0, 0, 1920, 1080},
    };
    for (const AreaCase &c : cases) {
        ScreenArea area = usable_area(1920, 1080, c.work_areas, c.desktop);
        EXPECT_EQ((std::vector<int>{area.x, area.y, area.width, area.height}),
                  (std::vector<int>{c.x, c.y, c.width, c.height}))
            << c.what;
    }
}

} // namespace
