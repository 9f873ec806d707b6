#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture_fit.h"
#include "x11/frame_route.h"

namespace {

constexpr int picture_width = 320, picture_height = 200;

const char *name(FrameHome home)
{
    switch (home) {
    case FrameHome::pixmap_images:
        return "pixmap images";
    case FrameHome::window_images:
        return "window images";
    case FrameHome::plain_memory:
        return "plain memory";
    }
    return "?";
}

const char *name(Enlarger enlarger)
{
    switch (enlarger) {
    case Enlarger::server:
        return "server";
    case Enlarger::program:
        return "program";
    case Enlarger::nobody:
        return "nobody";
    }
    return "?";
}

struct Case {
    std::string server;
    RouteFacts facts;
    int window_width, window_height;
    FrameHome frames;
    bool server_pixmap;
    Enlarger enlarger;
};

std::ostream &operator<<(std::ostream &out, const Case &c)
{
    return out << c.server << ", window " << c.window_width << "x" << c.window_height;
}

class RouteChoice : public testing::TestWithParam<Case> {};

TEST_P(RouteChoice, FramesAndEnlargerFollowWhatTheServerOffers)
{
    const Case &c = GetParam();
    const Placement placement = fit_picture(c.window_width, c.window_height, picture_width, picture_height);
    const Route route = choose_route(c.facts, placement, picture_width, picture_height);
    EXPECT_STREQ(name(route.frames), name(c.frames));
    EXPECT_EQ(route.server_pixmap, c.server_pixmap);
    EXPECT_STREQ(name(route.enlarger), name(c.enlarger));
}

RouteFacts facts(bool render, int channel_bits, bool shared_memory, bool fixed_size = false)
{
    RouteFacts f;
    f.render = render;
    f.channel_bits = channel_bits;
    f.shared_memory = shared_memory;
    f.fixed_size = fixed_size;
    return f;
}

using H = FrameHome;
using E = Enlarger;

INSTANTIATE_TEST_SUITE_P(
    Servers, RouteChoice,
    testing::Values(
        // RENDER on a screen of 8-bit channels: the server enlarges at every
        // whole factor, 1 included, and the frames live in its pixmap's images.
        Case{"RENDER", facts(true, 8, true), 320, 200, H::pixmap_images, true, E::server},
        Case{"RENDER", facts(true, 8, true), 960, 600, H::pixmap_images, true, E::server},
        Case{"RENDER, odd margins", facts(true, 8, true), 701, 503, H::pixmap_images, true, E::server},
        // Smaller than the picture: the program scales down from the pixmap's images.
        Case{"RENDER", facts(true, 8, true), 200, 200, H::pixmap_images, true, E::program},
        // Without MIT-SHM the frames are plain memory, put into the pixmap.
        Case{"RENDER without MIT-SHM", facts(true, 8, false), 640, 400, H::plain_memory, true, E::server},
        // A 10-bit screen is the program's to scale, RENDER or not.
        Case{"RENDER, depth 30", facts(true, 10, true), 960, 600, H::plain_memory, false, E::program},
        Case{"RENDER, depth 30", facts(true, 10, true), 320, 200, H::window_images, false, E::nobody},
        // No RENDER: the window's own images at the picture's size, else
        // plain memory the program scales from.
        Case{"no RENDER", facts(false, 8, true), 320, 200, H::window_images, false, E::nobody},
        Case{"no RENDER", facts(false, 8, true), 640, 400, H::plain_memory, false, E::program},
        Case{"no RENDER", facts(false, 8, true), 200, 200, H::plain_memory, false, E::program},
        Case{"no RENDER, no MIT-SHM", facts(false, 8, false), 320, 200, H::plain_memory, false, E::nobody},
        Case{"no RENDER, no MIT-SHM", facts(false, 8, false), 960, 600, H::plain_memory, false, E::program},
        // Over a switched video mode the picture stays at its own size, and
        // the server is given no pixmap even where it has RENDER.
        Case{"over a switched mode", facts(true, 8, true, true), 320, 200, H::window_images, false, E::nobody},
        Case{"over a switched mode, no MIT-SHM", facts(true, 8, false, true), 320, 200, H::plain_memory, false,
             E::nobody}));

// A resize changes who enlarges, by the placement alone: the server while it
// has its pixmap and the factor is whole, the program below the picture's size.
TEST(RouteResize, WhoEnlargesFollowsThePlacement)
{
    struct Step {
        int window_width, window_height;
        Enlarger with_pixmap, without_pixmap;
    };
    const std::vector<Step> steps = {
        {640, 400, E::server, E::program},  {320, 200, E::server, E::nobody},
        {333, 211, E::server, E::nobody},   {319, 200, E::program, E::program},
        {200, 200, E::program, E::program}, {1283, 1001, E::server, E::program},
        {20, 20, E::program, E::program},
    };
    for (const Step &step : steps) {
        const Placement placement =
            fit_picture(step.window_width, step.window_height, picture_width, picture_height);
        SCOPED_TRACE(std::to_string(step.window_width) + "x" + std::to_string(step.window_height));
        EXPECT_STREQ(name(enlarger_at(true, placement, picture_width, picture_height)), name(step.with_pixmap));
        EXPECT_STREQ(name(enlarger_at(false, placement, picture_width, picture_height)),
                     name(step.without_pixmap));
    }
}

// Only a rectangle of the picture's shape at a whole factor is the server's:
// one stretched one way alone is not, nor an empty one.
TEST(RouteResize, TheServerTakesOnlyWholeFactorsOfThePicturesShape)
{
    EXPECT_EQ(enlarger_at(true, Placement{0, 0, 640, 200}, picture_width, picture_height), Enlarger::program);
    EXPECT_EQ(enlarger_at(true, Placement{0, 0, 320, 400}, picture_width, picture_height), Enlarger::program);
    EXPECT_EQ(enlarger_at(true, Placement{0, 0, 0, 0}, picture_width, picture_height), Enlarger::program);
    EXPECT_EQ(enlarger_at(true, Placement{5, 7, 1280, 800}, picture_width, picture_height), Enlarger::server);
}

} // namespace
