#include <vector>

#include <gtest/gtest.h>

#include "x11/monitor_choice.h"

namespace {

TEST(MonitorAtStart, ThePrimaryOrFirstAndTheSmallestHoldingItsCorner)
{
    const Monitor top{0, 0, 1920, 1080, false}, bottom{0, 1080, 1920, 1080, false};
    const Monitor whole{0, 0, 1920, 2160, false}; // a server's own monitor over the whole screen
    const Monitor left{0, 0, 1280, 1024, false}, right{1280, 0, 1920, 1080, true};
    struct Case {
        const char *what;
        std::vector<Monitor> monitors;
        int chosen;
    };
    const Case cases[] = {
        {"none", {}, -1},
        {"one", {whole}, 0},
        {"two one above the other, the whole screen beside them", {top, bottom, whole}, 0},
        {"the whole screen listed first", {whole, bottom, top}, 2},
        {"the whole screen primary", {bottom, top, {0, 0, 1920, 2160, true}}, 1},
        {"side by side, the right one primary", {left, right}, 1},
        {"the bottom one primary", {top, {0, 1080, 1920, 1080, true}, whole}, 1},
        {"only empty monitors", {{0, 0, 0, 1080, true}, {0, 0, 1920, 0, false}}, -1},
        {"an empty primary is passed over", {{5, 5, 0, 0, true}, top}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(monitor_at_start(c.monitors), c.chosen) << c.what;
}

TEST(UsablePart, TheMonitorWithinTheWorkArea)
{
    const ScreenArea bottom{0, 1080, 1920, 1080};
    auto same = [](const ScreenArea &a, const ScreenArea &b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    // A work area over both monitors, less a panel at the very top.
    EXPECT_TRUE(same(usable_part(bottom, {0, 30, 1920, 2130}), bottom));
    EXPECT_TRUE(same(usable_part({0, 0, 1920, 1080}, {0, 30, 1920, 2130}), ScreenArea{0, 30, 1920, 1050}));
    // A panel on the right of the whole screen.
    EXPECT_TRUE(same(usable_part(bottom, {0, 0, 1800, 2160}), ScreenArea{0, 1080, 1800, 1080}));
    // No overlap: the monitor as it is.
    EXPECT_TRUE(same(usable_part(bottom, {0, 0, 1920, 1080}), bottom));
}

} // namespace
