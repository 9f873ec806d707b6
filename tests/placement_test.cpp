#include <vector>

#include <gtest/gtest.h>

#include "x11/placement.h"

namespace {

// The window's size, then the rectangle the picture should fill, in pixels from the window's
// corner.
struct FitCase {
    int window_width, window_height;
    int x, y, width, height;
};

TEST(FitPicture, WholeFactorsWhenTheyFitElseTheLargestFraction)
{
    const FitCase cases[] = {
        {320, 200, 0, 0, 320, 200},
        {960, 600, 0, 0, 960, 600},      // scale 3 exactly
        {959, 600, 159, 100, 640, 400},  // one column short of 3: factor 2, centred
        {700, 500, 30, 50, 640, 400},
        {1920, 1080, 160, 40, 1600, 1000}, // the height allows 5, the width 6
        {2000, 250, 840, 25, 320, 200},  // wide and low: factor 1
        {200, 200, 0, 37, 200, 125},     // smaller than the picture: the width decides
        {320, 100, 80, 0, 160, 100},     // the height decides
        {1, 1, 0, 0, 1, 1},              // never empty
    };
    for (const FitCase &c : cases) {
        Placement p = fit_picture(c.window_width, c.window_height, 320, 200);
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.width, p.height}),
                  (std::vector<int>{c.x, c.y, c.width, c.height}))
            << c.window_width << "x" << c.window_height;
    }
}

} // namespace
