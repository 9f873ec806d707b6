#include <vector>

#include <gtest/gtest.h>

#include "x11/video_modes.h"

namespace {

// The modes an Xorg server with the dummy driver lists, the one in use first.
const std::vector<ModeSize> server_modes = {{1024, 768}, {1024, 576}, {832, 624}, {960, 540}, {800, 600},
                                            {864, 486},  {640, 480},  {720, 405}, {720, 400}, {640, 400},
                                            {640, 360},  {640, 360},  {640, 350}, {320, 240}, {320, 200}};

struct Case {
    std::vector<ModeSize> modes;
    int width, height;
    bool nearest_larger;
    int expected;
};

} // namespace

TEST(ChooseMode, PicksExactOrNearestLarger)
{
    const Case cases[] = {
        {server_modes, 320, 200, true, 14}, // an exact mode is the nearest
        {server_modes, 320, 200, false, 14},
        {server_modes, 330, 210, true, 12},  // 640x350: fewest pixels that hold it
        {server_modes, 330, 210, false, -1}, // only an exact size without the option
        {server_modes, 321, 200, true, 12},
        {server_modes, 320, 201, true, 13},            // 320x240
        {server_modes, 1025, 768, true, -1},           // nothing large enough
        {server_modes, 640, 360, false, 10},           // the first of two equal modes
        {{{700, 700}, {800, 600}}, 640, 480, true, 1}, // 480,000 pixels beat 490,000
        {{{600, 800}, {800, 600}}, 500, 500, true, 0}, // equal area: the narrower
        {{}, 320, 200, true, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(choose_mode(c.modes, c.width, c.height, c.nearest_larger), c.expected)
            << c.width << "x" << c.height << (c.nearest_larger ? " nearest" : " exact");
}
