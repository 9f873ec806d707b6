// How a Wayland window's picture lands on device pixels at each scale.
#include <gtest/gtest.h>

#include "wayland/fit.h"

namespace {

struct Case {
    const char *what;
    int logical_width, logical_height, scale120;
    bool fractional;
    // expected
    int buffer_width, buffer_height, buffer_scale, factor, x, y;
};

TEST(WaylandFit, EveryScaleGivesWholeBlocksCentredOnBlack)
{
    const Case cases[] = {
        // An unresized 320×200 window on outputs of each scale.
        {"1", 320, 200, 120, false, 320, 200, 1, 1, 0, 0},
        {"1.25", 320, 200, 150, true, 400, 250, 1, 1, 40, 25},
        {"1.5", 320, 200, 180, true, 480, 300, 1, 1, 80, 50},
        {"1.75", 320, 200, 210, true, 560, 350, 1, 1, 120, 75},
        {"2", 320, 200, 240, false, 640, 400, 2, 2, 0, 0},
        {"3", 320, 200, 360, false, 960, 600, 3, 3, 0, 0},
        {"2, told as a fraction", 320, 200, 240, true, 640, 400, 1, 2, 0, 0},
        // A window of scale 2 (640×400) and one resized by the user.
        {"1.25, 640×400", 640, 400, 150, true, 800, 500, 1, 2, 80, 50},
        {"1.5, 640×400", 640, 400, 180, true, 960, 600, 1, 3, 0, 0},
        {"1.75, 640×400", 640, 400, 210, true, 1120, 700, 1, 3, 80, 50},
        {"1.5, 700×450", 700, 450, 180, true, 1050, 675, 1, 3, 45, 37},
        {"3, 700×450", 700, 450, 360, false, 2100, 1350, 3, 6, 90, 75},
        // Device sizes are rounded, half away from zero: 333 × 1.25 = 416.25,
        // 201 × 1.5 = 301.5.
        {"1.25, odd size", 333, 201, 150, true, 416, 251, 1, 1, 48, 25},
        {"1.5, a half", 333, 201, 180, true, 500, 302, 1, 1, 90, 51},
        // Full screen on a 1920×1080 output, and on 1.5 its logical 1280×720.
        {"1, full screen", 1920, 1080, 120, false, 1920, 1080, 1, 5, 160, 40},
        {"1.5, full screen", 1280, 720, 180, true, 1920, 1080, 1, 5, 160, 40},
    };
    for (const Case &c : cases) {
        DeviceLayout layout =
            device_layout(c.logical_width, c.logical_height, c.scale120, c.fractional, 320, 200);
        EXPECT_EQ(layout.buffer_width, c.buffer_width) << c.what;
        EXPECT_EQ(layout.buffer_height, c.buffer_height) << c.what;
        EXPECT_EQ(layout.buffer_scale, c.buffer_scale) << c.what;
        EXPECT_EQ(layout.viewport, c.fractional) << c.what;
        EXPECT_EQ(layout.factor, c.factor) << c.what;
        EXPECT_EQ(layout.x, c.x) << c.what;
        EXPECT_EQ(layout.y, c.y) << c.what;
        // The picture lies inside the buffer, whatever the case.
        EXPECT_LE(layout.x + 320 * layout.factor, layout.buffer_width) << c.what;
        EXPECT_LE(layout.y + 200 * layout.factor, layout.buffer_height) << c.what;
    }
}

TEST(WaylandFit, ThePictureNeverShrinks)
{
    // A window smaller than the picture is the picture's size.
    DeviceLayout small = device_layout(100, 50, 240, false, 320, 200);
    EXPECT_EQ(small.buffer_width, 640);
    EXPECT_EQ(small.buffer_height, 400);
    EXPECT_EQ(small.factor, 2);
    // A scale below 1 leaves the picture its own pixels; the viewport shrinks it.
    DeviceLayout under = device_layout(320, 200, 60, true, 320, 200);
    EXPECT_EQ(under.buffer_width, 320);
    EXPECT_EQ(under.buffer_height, 200);
    EXPECT_EQ(under.factor, 1);
    EXPECT_EQ(under.x, 0);
    // No scale told yet is 1.
    DeviceLayout untold = device_layout(320, 200, 0, false, 320, 200);
    EXPECT_EQ(untold.buffer_scale, 1);
    EXPECT_EQ(untold.buffer_width, 320);
}

TEST(WaylandFit, TheConfiguredSizeIsTakenWithinLimits)
{
    const struct {
        const char *what;
        int configured_width, configured_height;
        bool fullscreen;
        int width, height;
    } cases[] = {
        {"0 × 0 keeps the client's size", 0, 0, false, 640, 400},
        {"a larger size", 1000, 700, false, 1000, 700},
        {"smaller than the picture", 100, 80, false, 320, 200},
        {"one side left to the client", 0, 500, false, 640, 500},
        {"full screen, as told", 1920, 1080, true, 1920, 1080},
        {"full screen on a tiny output", 300, 150, true, 300, 150},
    };
    for (const auto &c : cases) {
        int width = 0, height = 0;
        window_size(c.configured_width, c.configured_height, c.fullscreen, 640, 400, 320, 200, width, height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
}

} // namespace
