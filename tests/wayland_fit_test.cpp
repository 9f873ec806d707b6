// How a Wayland window's picture lands on device pixels at each scale.
#include <gtest/gtest.h>

#include <cstdint>

#include "wayland/fit.h"

namespace {

// Tables of window sizes and scales are run through device_layout, and each row's layout is
// compared with figures worked out by hand for a 320 × 200 picture. The first test covers windows
// that hold the picture at ordinary scales, the second windows or scales too small for it, the
// third sizes and scales beyond the output's bound. The last test covers window_size, which
// settles the logical size from what the compositor configures and what the client wants. The rows
// share no state, so their order is free.
struct Case {
    // Streamed into each expectation, so a failure names its row; EXPECT_* carries on after a
    // mismatch, and one run shows every wrong field.
    const char *what;
    // The scale is counted in 120ths, which keeps fractional scales whole numbers: 150 is 1.25,
    // 180 is 1.5 and 210 is 1.75.
    int logical_width, logical_height, scale120;
    // Tells how the scale reaches the surface, not whether it is whole. At 240 both ways give a
    // 640 × 400 buffer, but false expects buffer_scale 2, while true expects buffer_scale 1 and a
    // viewport.
    bool fractional;
    // expected
    int buffer_width, buffer_height, buffer_scale, factor, x, y;
};

// The picture grows by the largest whole factor that fits both sides, and the rest is split into
// margins. For 700 × 450 at 1.5 the buffer is 1050 × 675; 1050 / 320 and 675 / 200 both give 3, so
// the picture is 960 × 600 with margins of 45 and 37, the odd pixel of 75 going to the far side.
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
        // A viewport is expected exactly when the scale came as a fraction, since buffer_scale
        // then stays 1 and cannot map the buffer to the window's logical size.
        EXPECT_EQ(layout.viewport, c.fractional) << c.what;
        EXPECT_EQ(layout.width, 320 * c.factor) << c.what;
        EXPECT_EQ(layout.height, 200 * c.factor) << c.what;
        EXPECT_EQ(layout.window_width, c.logical_width) << c.what;
        EXPECT_EQ(layout.x, c.x) << c.what;
        EXPECT_EQ(layout.y, c.y) << c.what;
        // The picture lies inside the buffer, whatever the case.
        EXPECT_LE(layout.x + layout.width, layout.buffer_width) << c.what;
        EXPECT_LE(layout.y + layout.height, layout.buffer_height) << c.what;
    }
}

// Once the buffer cannot hold 320 × 200, whole blocks give way to showing the whole picture,
// shrunk in proportion to the tighter side. An 800 × 100 buffer allows half the height, so the
// picture is 160 × 100 at x = (800 − 160) / 2 = 320. The test is made in device pixels: a 213-wide
// tile at 1.5 rounds from 319.5 up to 320 and shows the picture unshrunk.
TEST(WaylandFit, AWindowSmallerThanThePictureShowsItWhole)
{
    const struct {
        const char *what;
        int logical_width, logical_height, scale120;
        bool fractional;
        int buffer_width, buffer_height, x, y, width, height;
    } cases[] = {
        // A tiling compositor's third of a 640-pixel column: the width is
        // the tighter side, the picture 213 × 133 centred in 213 × 600.
        {"a narrow tile", 213, 600, 120, false, 213, 600, 0, 233, 213, 133},
        {"a narrow tile at 2, once across", 213, 600, 240, false, 426, 1200, 53, 500, 320, 200},
        {"a low tile", 800, 100, 120, false, 800, 100, 320, 0, 160, 100},
        {"a narrow tile at 1.5", 213, 600, 180, true, 320, 900, 0, 350, 320, 200},
        {"smaller each way", 100, 50, 120, false, 100, 50, 10, 0, 80, 50},
        // A scale below 1 keeps one device pixel a window pixel where its
        // own would not hold the picture.
        {"0.5", 320, 200, 60, true, 320, 200, 0, 0, 320, 200},
        {"0.5, narrow", 213, 600, 60, true, 213, 600, 0, 233, 213, 133},
        {"no scale told yet", 320, 200, 0, false, 320, 200, 0, 0, 320, 200},
    };
    for (const auto &c : cases) {
        DeviceLayout layout =
            device_layout(c.logical_width, c.logical_height, c.scale120, c.fractional, 320, 200);
        // The logical size must come back unchanged even where the buffer departs from the scale,
        // as at 0.5, where 320 × 200 keeps a 320 × 200 buffer instead of 160 × 100.
        EXPECT_EQ(layout.window_width, c.logical_width) << c.what;
        EXPECT_EQ(layout.window_height, c.logical_height) << c.what;
        EXPECT_EQ(layout.buffer_width, c.buffer_width) << c.what;
        EXPECT_EQ(layout.buffer_height, c.buffer_height) << c.what;
        EXPECT_EQ(layout.x, c.x) << c.what;
        EXPECT_EQ(layout.y, c.y) << c.what;
        EXPECT_EQ(layout.width, c.width) << c.what;
        EXPECT_EQ(layout.height, c.height) << c.what;
    }
}

// Sizes and scales come from outside the program, so extreme values must be cut to the bound
// before they decide how large a buffer is.
TEST(WaylandFit, NoSizeOrScaleGrowsPastTheOutput)
{
    // The largest 32-bit int: multiplied by a scale in 120ths it no longer fits an int, so these
    // rows also catch arithmetic that overflows before the cut.
    const int most = 2147483647;
    const struct {
        const char *what;
        int logical_width, logical_height, scale120;
        bool fractional;
        // The first pair limits the window in logical pixels, the second the buffer in device
        // pixels. With {1280, 720, 1920, 1080} a window of the largest int × 200 becomes 1280 ×
        // 200, and at 1.5 its buffer is 1920 × 300. An empty bound falls back to 4096 each way.
        OutputBound bound;
        // expected
        int window_width, window_height, buffer_width, buffer_height, buffer_scale, x, y, width, height;
    } cases[] = {
        {"20000 × 20000 on 1920 × 1080",
         20000,
         20000,
         120,
         false,
         {1920, 1080, 1920, 1080},
         1920,
         1080,
         1920,
         1080,
         1,
         160,
         40,
         1600,
         1000},
        {"100000 × 100000",
         100000,
         100000,
         120,
         false,
         {1920, 1080, 1920, 1080},
         1920,
         1080,
         1920,
         1080,
         1,
         160,
         40,
         1600,
         1000},
        {"the largest int each way",
         most,
         most,
         120,
         false,
         {1920, 1080, 1920, 1080},
         1920,
         1080,
         1920,
         1080,
         1,
         160,
         40,
         1600,
         1000},
        {"the largest int wide, at 1.5",
         most,
         200,
         180,
         true,
         {1280, 720, 1920, 1080},
         1280,
         200,
         1920,
         300,
         1,
         800,
         50,
         320,
         200},
        {"full screen 40000 × 30000 at 2",
         40000,
         30000,
         240,
         false,
         {1280, 800, 2560, 1600},
         1280,
         800,
         2560,
         1600,
         2,
         0,
         0,
         2560,
         1600},
        // The compositor's scale lowered to what the output has pixels for.
        {"a fractional scale of 1000",
         320,
         200,
         120000,
         true,
         {1920, 1080, 1920, 1080},
         320,
         200,
         1728,
         1080,
         1,
         64,
         40,
         1600,
         1000},
        {"the largest fractional scale",
         320,
         200,
         most,
         true,
         {1920, 1080, 1920, 1080},
         320,
         200,
         1728,
         1080,
         1,
         64,
         40,
         1600,
         1000},
        {"a whole scale of 1000",
         320,
         200,
         120000,
         false,
         {1920, 1080, 1920, 1080},
         320,
         200,
         1600,
         1000,
         5,
         0,
         0,
         1600,
         1000},
        // An output that says nothing of its size: a 4K screen's bound.
        {"no output told its size", most, most, 120, false, {}, 4096, 4096, 4096, 4096, 1, 128, 848, 3840, 2400},
        {"a scale of 1000 and no output",
         320,
         200,
         120000,
         false,
         {},
         320,
         200,
         3840,
         2400,
         12,
         0,
         0,
         3840,
         2400},
        // A lying output, 1 × 1 logical at 1000: still within its device pixels.
        {"an output of scale 1000",
         320,
         200,
         120000,
         false,
         {1, 1, 1920, 1080},
         1,
         1,
         1000,
         1000,
         1000,
         20,
         200,
         960,
         600},
        {"nonsense sizes", -5, 0, -120, false, {1920, 1080, 1920, 1080}, 1, 1, 1, 1, 1, 0, 0, 1, 1},
    };
    for (const auto &c : cases) {
        DeviceLayout layout =
            device_layout(c.logical_width, c.logical_height, c.scale120, c.fractional, 320, 200, c.bound);
        EXPECT_EQ(layout.window_width, c.window_width) << c.what;
        EXPECT_EQ(layout.window_height, c.window_height) << c.what;
        EXPECT_EQ(layout.buffer_width, c.buffer_width) << c.what;
        EXPECT_EQ(layout.buffer_height, c.buffer_height) << c.what;
        // A whole scale that is too large drops to the largest whole one that fits: for 320 × 200
        // on 1920 × 1080 the sides allow 6 and 5, so 5 and a 1600 × 1000 buffer. A fractional one
        // may stop in between, at 1080 / 200 = 5.4, which gives 1728 × 1080.
        EXPECT_EQ(layout.buffer_scale, c.buffer_scale) << c.what;
        EXPECT_EQ(layout.x, c.x) << c.what;
        EXPECT_EQ(layout.y, c.y) << c.what;
        // Neither side of the picture may reach 0: in a 1 × 1 buffer the height in proportion
        // would be 200 / 320 of a pixel, yet 1 is expected.
        EXPECT_EQ(layout.width, c.width) << c.what;
        EXPECT_EQ(layout.height, c.height) << c.what;
        // What the buffers cost stays within the output's device pixels.
        const OutputBound &b = c.bound;
        // Widened to 64 bits so that a layout that did grow too large fails the comparison rather
        // than overflowing int in the product.
        EXPECT_LE(int64_t{layout.buffer_width} * layout.buffer_height,
                  int64_t{b.device_width > 0 ? b.device_width : 4096} *
                      (b.device_height > 0 ? b.device_height : 4096))
            << c.what;
        // Wayland requires a buffer's sides to be whole multiples of its buffer scale, so limiting
        // the size must not leave a remainder.
        EXPECT_EQ(layout.buffer_width % layout.buffer_scale, 0) << c.what;
        EXPECT_EQ(layout.buffer_height % layout.buffer_scale, 0) << c.what;
    }
}

// Each side is settled on its own: a positive configured value wins, while zero or less leaves
// that side to the client, here 640 × 400. So 0 × 500 gives 640 × 500. Nothing is limited at this
// step; the largest int passes through, and device_layout does the cutting when it is given a
// bound.
TEST(WaylandFit, TheConfiguredSizeIsTakenAsItComes)
{
    const struct {
        const char *what;
        int configured_width, configured_height;
        int width, height;
    } cases[] = {
        {"0 × 0 keeps the client's size", 0, 0, 640, 400},
        {"a larger size", 1000, 700, 1000, 700},
        {"smaller than the picture", 100, 80, 100, 80},
        {"one side left to the client", 0, 500, 640, 500},
        {"a negative size is the client's choice", -1, -1, 640, 400},
        {"as large as can be", 2147483647, 2147483647, 2147483647, 2147483647},
    };
    for (const auto &c : cases) {
        // Zero is no row's expected result, so a side that window_size failed to write would show
        // up as a mismatch.
        int width = 0, height = 0;
        window_size(c.configured_width, c.configured_height, 640, 400, width, height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
}

} // namespace
