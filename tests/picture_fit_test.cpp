#include <vector>

#include <gtest/gtest.h>

#include "picture_fit.h"

namespace {

struct FitCase {
    int window_width, window_height;
    int x, y, width, height;
};

TEST(FitPicture, WholeFactorsWhenTheyFitElseTheLargestFraction)
{
    const FitCase cases[] = {
        {320, 200, 0, 0, 320, 200},
        {960, 600, 0, 0, 960, 600},     // scale 3 exactly
        {959, 600, 159, 100, 640, 400}, // one column short of 3: factor 2, centred
        {700, 500, 30, 50, 640, 400},
        {1920, 1080, 160, 40, 1600, 1000}, // the height allows 5, the width 6
        {2000, 250, 840, 25, 320, 200},    // wide and low: factor 1
        {200, 200, 0, 37, 200, 125},       // smaller than the picture: the width decides
        {320, 100, 80, 0, 160, 100},       // the height decides
        {1, 1, 0, 0, 1, 1},                // never empty
    };
    for (const FitCase &c : cases) {
        Placement p = fit_picture(c.window_width, c.window_height, 320, 200);
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.width, p.height}),
                  (std::vector<int>{c.x, c.y, c.width, c.height}))
            << c.window_width << "x" << c.window_height;
    }
}

TEST(FitPicture, NoLargerThanInAScreenSizedWindow)
{
    struct ScreenCase {
        int window_width, window_height, screen_width, screen_height;
        int x, y, width, height;
    };
    const ScreenCase cases[] = {
        {700, 500, 1280, 1024, 30, 50, 640, 400},      // within the screen: as fit_picture
        {32767, 32767, 1280, 1024, 0, 112, 1280, 800}, // the largest X window: as 1280×1024
        {5120, 3200, 1024, 768, 32, 84, 960, 600},     // scale 16 on a small screen
        {32767, 600, 1920, 1080, 480, 0, 960, 600},    // only the width beyond the screen
        {640, 400, 0, 0, 0, 0, 1, 1},                  // a screen of no size: still a pixel
    };
    for (const ScreenCase &c : cases) {
        Placement p =
            fit_picture_on_screen(c.window_width, c.window_height, 320, 200, c.screen_width, c.screen_height);
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.width, p.height}),
                  (std::vector<int>{c.x, c.y, c.width, c.height}))
            << c.window_width << "x" << c.window_height << " on " << c.screen_width << "x" << c.screen_height;
    }
}

TEST(AutoScale, LargestWholeFactorWithin85PercentOfTheArea)
{
    // One rule for every output: an X11 monitor's work area, a Wayland
    // compositor's suggested bounds or output size.
    struct ScaleCase {
        int width, height, scale;
    };
    const ScaleCase cases[] = {
        {1920, 1080, 4}, // 1632×918: the height allows 4 (800), the width 5
        {1920, 1200, 5}, // 1600×1000 is 83 % each way
        {2560, 1440, 6}, // 2176×1224: 6 × 200 = 1200 fits
        {3840, 2160, 9}, // 3264×1836: 9 × 200 = 1800
        {1280, 800, 3},  // 1088×680: 3 × 320 = 960
        {1280, 720, 3},  // a 1920×1080 output at scale 1.5
        {1024, 768, 2},
        {1129, 706, 2}, // 959.65×600.1: one short of 3 × 320, though 3 × 200 fits
        {1130, 706, 3}, // 960.5×600.1: both fit 3
        {1280, 705, 2}, // 599.25: one short of 3 × 200
        {753, 471, 2},  // 640.05: the edge of 2 × 320
        {752, 471, 1},  // 639.2
        {640, 400, 1},  // 544×340: 1
        {376, 235, 1},  // 319.6: less than the picture
        {100, 100, 1},  // smaller than the picture: still 1
        {0, 0, 1},
        {7680, 4320, 18},                  // 6528×3672: the height allows 18
        {2147483647, 2147483647, 5704253}, // no overflow at the edge of int
    };
    for (const ScaleCase &c : cases)
        EXPECT_EQ(auto_scale(c.width, c.height, 320, 200), c.scale) << c.width << "x" << c.height;
}

TEST(WholeFactor, LargestThatFitsEachWayElseZero)
{
    struct FactorCase {
        int width, height, factor;
    };
    const FactorCase cases[] = {
        {320, 200, 1}, {639, 400, 1}, {640, 400, 2}, {640, 399, 1},  {3840, 2160, 10},
        {319, 200, 0}, {320, 199, 0}, {0, 0, 0},     {2000, 250, 1},
    };
    for (const FactorCase &c : cases)
        EXPECT_EQ(whole_factor(c.width, c.height, 320, 200), c.factor) << c.width << "x" << c.height;
}

TEST(Centred, OddPixelsGoRightAndDown)
{
    struct CentreCase {
        int space_width, space_height, width, height, x, y;
    };
    const CentreCase cases[] = {
        {320, 200, 320, 200, 0, 0},
        {1920, 1080, 1600, 1000, 160, 40},
        {641, 401, 320, 200, 160, 100}, // one spare pixel each way: right and bottom
        {200, 100, 320, 200, -60, -50}, // larger than the space: as far beyond each edge
    };
    for (const CentreCase &c : cases) {
        Placement p = centred(c.space_width, c.space_height, c.width, c.height);
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.width, p.height}),
                  (std::vector<int>{c.x, c.y, c.width, c.height}))
            << c.space_width << "x" << c.space_height;
    }
}

} // namespace
