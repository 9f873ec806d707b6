#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "graph.h"
#include "guarded_buffer.h"
#include "raster_support.h"

namespace {

const uint32_t paper = 0x01020304;
const uint32_t ink = 0xfe123456; // blue + red below 256: calculcolor on 0 keeps it

struct Point {
    int x, y;
};

std::vector<int64_t> words_of(const std::vector<Point> &points)
{
    std::vector<int64_t> words;
    for (const Point &p : points)
        words.push_back(p.x + p.y * 320);
    std::sort(words.begin(), words.end());
    return words;
}

std::vector<Point> run(int x, int y, int dx, int dy, int count)
{
    std::vector<Point> points;
    for (int i = 0; i < count; i++)
        points.push_back({x + i * dx, y + i * dy});
    return points;
}

// The positions and values each member writes for one pair of endpoints.
struct Drawn {
    std::vector<int64_t> linec, line, linecolorc, red, green, blue;
    bool values_ok = true; // every written word/byte holds what its member stores
};

Drawn draw_all(int x1, int y1, int x2, int y2, GuardedBuffer<uint32_t> &frame, GuardedBuffer<unsigned char> &r,
               GuardedBuffer<unsigned char> &g, GuardedBuffer<unsigned char> &b)
{
    Drawn drawn;
    frame.fill(paper);
    linec(x1, y1, x2, y2, frame.data(), ink);
    drawn.linec = changed_words(frame.data(), 64000, paper);
    for (int64_t w : drawn.linec)
        drawn.values_ok = drawn.values_ok && frame[w] == ink;

    frame.fill(paper);
    line(x1, y1, x2, y2, frame.data());
    drawn.line = changed_words(frame.data(), 64000, paper);
    for (int64_t w : drawn.line)
        drawn.values_ok = drawn.values_ok && frame[w] == 0xffffff;

    frame.fill(0);
    linecolorc(x1, y1, x2, y2, frame.data(), ink);
    drawn.linecolorc = changed_words(frame.data(), 64000, 0);
    for (int64_t w : drawn.linecolorc)
        drawn.values_ok = drawn.values_ok && frame[w] == ink;

    r.fill(7);
    g.fill(7);
    b.fill(7);
    linecrgb(x1, y1, x2, y2, r.data(), g.data(), b.data(), 0x11, 0x22, 0x33);
    drawn.red = changed_bytes(r.data(), 64000, 7);
    drawn.green = changed_bytes(g.data(), 64000, 7);
    drawn.blue = changed_bytes(b.data(), 64000, 7);
    for (int64_t i : drawn.red)
        drawn.values_ok = drawn.values_ok && r[i] == 0x11 && g[i] == 0x22 && b[i] == 0x33;
    return drawn;
}

struct Planes {
    GuardedBuffer<uint32_t> frame{64000};
    GuardedBuffer<unsigned char> red{64000};
    GuardedBuffer<unsigned char> green{64000, GuardedBuffer<unsigned char>::Flush::start};
    GuardedBuffer<unsigned char> blue{64000};

    Drawn draw(int x1, int y1, int x2, int y2) { return draw_all(x1, y1, x2, y2, frame, red, green, blue); }
};

void expect_all_members_draw(Planes &planes, int x1, int y1, int x2, int y2, const std::vector<int64_t> &expected)
{
    const Drawn drawn = planes.draw(x1, y1, x2, y2);
    const auto where = testing::Message() << x1 << ", " << y1 << " – " << x2 << ", " << y2;
    EXPECT_EQ(drawn.linec, expected) << "linec " << where;
    EXPECT_EQ(drawn.line, expected) << "line " << where;
    EXPECT_EQ(drawn.linecolorc, expected) << "linecolorc " << where;
    EXPECT_EQ(drawn.red, expected) << "linecrgb " << where;
    EXPECT_EQ(drawn.green, expected) << "linecrgb " << where;
    EXPECT_EQ(drawn.blue, expected) << "linecrgb " << where;
    EXPECT_TRUE(drawn.values_ok) << where;
}

} // namespace

TEST(Line, KnownWalks)
{
    struct Case {
        int x1, y1, x2, y2;
        std::vector<Point> pixels;
    };
    // The float cases: the tenth single-precision sum of 0.3 stays below 3,
    // and the sixth of 1/6 is exactly 1; double sums would give (10, 3) and (6, 0).
    const std::vector<Point> slope_03 = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1},
                                         {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 2}};
    const std::vector<Point> slope_16 = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}};
    const Case cases[] = {
        {0, 0, 10, 3, slope_03},
        {10, 3, 0, 0, slope_03},
        {0, 0, 6, 1, slope_16},
        {6, 1, 0, 0, slope_16},
        {0, 0, 8, 2, {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2}}},
        {0, 0, 0, 4, run(0, 1, 0, 1, 4)},
        {0, 4, 0, 0, run(0, 1, 0, 1, 4)},
        {0, 0, 4, 0, run(1, 0, 1, 0, 4)},
        {5, 5, 5, 5, {}},
        {0, 0, 3, 3, run(1, 1, 1, 1, 3)}, // diagonals run along y
        {3, 0, 0, 3, run(2, 1, -1, 1, 3)},
        {0, 0, -4, -4, {{0, 0}}}, // starts at y = -4; three pixels outside
        {0, 0, 4, -4, {{0, 0}}},
        {-10, 100, 10, 100, run(0, 100, 1, 0, 11)},
        // Truncation toward zero: -0.5 stays on the start row, -1.5 gives -1.
        {0, 2, 10, -3, {{1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}},
        {5, 195, 7, 205, run(5, 196, 0, 1, 4)},    // leaves at the bottom
        {315, 10, 325, 12, run(316, 10, 1, 0, 4)}, // leaves at the right
        {-4, 0, 4, 8, run(0, 4, 1, 1, 5)},         // enters at the left
        {319, 199, 318, 198, {{319, 199}}},
        {-1, -1, -1, 500, {}},
        {320, -5, 320, 300, {}},
    };
    Planes planes;
    for (const Case &c : cases)
        expect_all_members_draw(planes, c.x1, c.y1, c.x2, c.y2, words_of(c.pixels));
}

// Endpoints at the ends of the int range: deltas beyond 32 bits, and float
// sums that stop moving once their spacing outgrows the slope.
TEST(Line, EndpointsAtTheEndsOfTheIntRange)
{
    struct Case {
        int x1, y1, x2, y2;
        std::vector<Point> pixels;
    };
    std::vector<Point> diagonal = run(1, 1, 1, 1, 199);
    const Case cases[] = {
        {INT_MIN, 0, INT_MAX, 0, run(0, 0, 1, 0, 320)},
        {INT_MAX, 199, INT_MIN, 199, run(0, 199, 1, 0, 320)},
        {0, INT_MIN, 0, INT_MAX, run(0, 0, 0, 1, 200)},
        {319, INT_MAX, 319, INT_MIN, run(319, 0, 0, 1, 200)},
        // Slope 2^-32: the sum stops near 2^-8 and never reaches the next row.
        {INT_MIN, 100, INT_MAX, 101, run(0, 100, 1, 0, 320)},
        // The slope rounds to exactly 1 though the walk runs along x.
        {0, 0, INT_MAX, INT_MAX - 1, diagonal},
        // Along y with slope 1 the sum stops at 2^24, far left of the screen.
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, {}},
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN, {}},
        {INT_MAX, 0, INT_MAX, 0, {}},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, {}},
    };
    Planes planes;
    for (const Case &c : cases)
        expect_all_members_draw(planes, c.x1, c.y1, c.x2, c.y2, words_of(c.pixels));
}

TEST(Line, LinedeltacTakesTheCallersSlope)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int x1, y1, x2, y2;
        float delta;
        std::vector<Point> pixels;
    };
    const std::vector<Point> half = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2},
                                     {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 5}};
    const Case cases[] = {
        {0, 0, 10, 3, 0.5f, half},
        {10, 3, 0, 0, 0.5f, half}, // the slope keeps its sign for either order
        {0,
         10,
         10,
         10,
         -0.5f,
         {{1, 10}, {2, 9}, {3, 9}, {4, 8}, {5, 8}, {6, 7}, {7, 7}, {8, 6}, {9, 6}, {10, 5}}},
        {0, 0, 3, 10, 0.5f, {{0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}, {4, 8}, {4, 9}, {5, 10}}},
        {0, 0, 0, 4, 2.0f, {{2, 1}, {4, 2}, {6, 3}, {8, 4}}},
        {0, 5, 4, 6, 0.0f, run(1, 5, 1, 0, 4)},
        {0, 5, 4, 6, 1e-45f, run(1, 5, 1, 0, 4)},
        // Along x with |delta| >= 1 the row follows the accumulated slope,
        // which is also the row tested against the screen.
        {0,
         0,
         10,
         3,
         2.5f,
         {{1, 2}, {2, 5}, {3, 7}, {4, 10}, {5, 12}, {6, 15}, {7, 17}, {8, 20}, {9, 22}, {10, 25}}},
        {0, 0, 10, 1, 30.0f, {{1, 30}, {2, 60}, {3, 90}, {4, 120}, {5, 150}, {6, 180}}},
        {0, 199, 10, 198, -100.0f, {{1, 99}}},
        {0, 0, 10, 3, nan, {}},
        {0, 0, 10, 3, inf, {}},
        {0, 100, 10, 100, -inf, {}},
        {0, 0, 3, 10, nan, {}},
        {0, 0, 10, 3, 1e30f, {}},
        {INT_MIN, 0, INT_MAX, 0, 0.5f, {}},
        {INT_MIN, 0, INT_MAX, 0, 0.0f, run(0, 0, 1, 0, 320)},
    };
    GuardedBuffer<uint32_t> frame(64000);
    for (const Case &c : cases) {
        frame.fill(paper);
        linedeltac(c.x1, c.y1, c.x2, c.y2, frame.data(), ink, c.delta);
        const std::vector<int64_t> expected = words_of(c.pixels);
        EXPECT_EQ(changed_words(frame.data(), 64000, paper), expected)
            << c.x1 << ", " << c.y1 << " – " << c.x2 << ", " << c.y2 << " delta " << c.delta;
        for (int64_t w : expected)
            EXPECT_EQ(frame[w], ink);
    }
}

TEST(Line, Calculcolor)
{
    struct Case {
        uint32_t color2, color3, color4, color, result;
    };
    const Case cases[] = {
        {0x00102030, 0, 0xffffff, 0x00010101, 0x00112131},
        {0x00102030, 0x12345678, 0xffffff, 0x00010101, 0x00112131}, // color3 is ignored
        {0x00808080, 0, 0xffffff, 0, 0xffffff},                     // blue + red = 256
        {0x00808080, 0, 0xabcdef12, 0, 0xabcdef12},
        {0x007f0080, 0, 0xffffff, 0, 0x007f0080},          // blue + red = 255
        {0x00ffffff, 0, 0xffffff, 1, 0x01000000},          // wraps into the top byte
        {0x000000f0, 0, 0xffffff, 0x20, 0x00000110},       // carry stays in green
        {0x0000ff00, 0, 0xffffff, 0x0100, 0x00010000},     // green is not tested
        {0xff000000, 0, 0xffffff, 0x01000001, 0x00000001}, // carry out of the top is lost
    };
    for (const Case &c : cases)
        EXPECT_EQ(calculcolor(c.color2, c.color3, c.color4, c.color), c.result)
            << std::hex << c.color2 << " + " << c.color;
}

TEST(Line, LinecolorcAddsToThePicture)
{
    GuardedBuffer<uint32_t> frame(64000);
    const std::vector<int64_t> words = words_of(run(1, 0, 1, 0, 4));
    for (const auto &[background, color, result] :
         {std::tuple<uint32_t, uint32_t, uint32_t>{0x00102030, 0x00010101, 0x00112131},
          {0x00808080, 0, 0xffffff},
          {0x00ffffff, 1, 0x01000000}}) {
        frame.fill(background);
        linecolorc(0, 0, 4, 0, frame.data(), color);
        for (int64_t i = 0; i < 64000; i++)
            ASSERT_EQ(frame[i], std::binary_search(words.begin(), words.end(), i) ? result : background) << i;
    }
}

// Many lines near and across the screen against the walk taken literally.
TEST(Line, RandomLinesFollowTheRules)
{
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> xs(-60, 380), ys(-60, 260);
    Planes planes;
    for (int n = 0; n < 1500; n++) {
        const int x1 = xs(random), y1 = ys(random), x2 = xs(random), y2 = ys(random);
        const std::vector<int64_t> expected = reference_line_words(x1, y1, x2, y2);
        expect_all_members_draw(planes, x1, y1, x2, y2, expected);
        EXPECT_EQ(planes.draw(x2, y2, x1, y1).linec, expected) << "swapped";
        if (HasFailure())
            return;
    }
}

TEST(Line, LinesInsideTheScreenDrawOnePixelPerStep)
{
    std::mt19937 random(77);
    std::uniform_int_distribution<int> xs(0, 319), ys(0, 199), short_run(-12, 12);
    GuardedBuffer<uint32_t> frame(64000);
    for (int n = 0; n < 3000; n++) {
        const int x1 = xs(random), y1 = ys(random);
        int x2 = xs(random), y2 = ys(random);
        if (n % 2) { // short lines too, where the float cases live
            x2 = std::clamp(x1 + short_run(random), 0, 319);
            y2 = std::clamp(y1 + short_run(random), 0, 199);
        }
        frame.fill(paper);
        linec(x1, y1, x2, y2, frame.data(), ink);
        const std::vector<int64_t> drawn = changed_words(frame.data(), 64000, paper);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(std::max(std::abs(x2 - x1), std::abs(y2 - y1))))
            << x1 << ", " << y1 << " – " << x2 << ", " << y2;
        if (x1 != x2 || y1 != y2) {
            // The far endpoint (the one the walk does not start from) is
            // reached, or missed by one on the minor axis toward the start.
            const bool along_x = std::abs(y2 - y1) < std::abs(x2 - x1);
            const bool first_is_start = along_x ? x1 < x2 : y1 < y2;
            const Point start = first_is_start ? Point{x1, y1} : Point{x2, y2};
            const Point end = first_is_start ? Point{x2, y2} : Point{x1, y1};
            Point missed = end;
            int &minor = along_x ? missed.y : missed.x;
            const int toward = along_x ? start.y - end.y : start.x - end.x;
            minor += (toward > 0) - (toward < 0);
            ASSERT_TRUE(frame[end.x + end.y * 320] == ink || frame[missed.x + missed.y * 320] == ink)
                << x1 << ", " << y1 << " – " << x2 << ", " << y2;
        }
    }
}

TEST(Line, RandomLinedeltacFollowsTheRules)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> xs(-60, 380), ys(-60, 260);
    std::uniform_real_distribution<float> below_one(-0.999f, 0.999f), any(-5.0f, 5.0f);
    GuardedBuffer<uint32_t> frame(64000);
    for (int n = 0; n < 3000; n++) {
        const int x1 = xs(random), y1 = ys(random), x2 = xs(random), y2 = ys(random);
        const bool along_x = std::abs(y2 - y1) < std::abs(x2 - x1);
        const float delta = along_x ? below_one(random) : any(random);
        frame.fill(paper);
        linedeltac(x1, y1, x2, y2, frame.data(), ink, delta);
        ASSERT_EQ(changed_words(frame.data(), 64000, paper), reference_line_words(x1, y1, x2, y2, delta))
            << x1 << ", " << y1 << " – " << x2 << ", " << y2 << " delta " << delta;
        frame.fill(paper);
        linedeltac(x2, y2, x1, y1, frame.data(), ink, delta);
        ASSERT_EQ(changed_words(frame.data(), 64000, paper), reference_line_words(x1, y1, x2, y2, delta))
            << "swapped";
    }
}

// Lines that start or end millions of pixels away: the walk must give the
// same pixels as stepping through every one of them.
TEST(Line, FarLinesMatchTheFullWalk)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> far(-(1 << 22), 1 << 22), near_x(-20, 340), near_y(-20, 220);
    Planes planes;
    auto check = [&](int x1, int y1, int x2, int y2) {
        const std::vector<int64_t> expected = reference_line_words(x1, y1, x2, y2);
        const Drawn drawn = planes.draw(x1, y1, x2, y2);
        EXPECT_EQ(drawn.linec, expected) << x1 << ", " << y1 << " – " << x2 << ", " << y2;
        EXPECT_EQ(drawn.line, expected);
        EXPECT_EQ(drawn.red, expected);
        EXPECT_EQ(planes.draw(x2, y2, x1, y1).linec, expected) << "swapped";
    };
    // The sum stops moving near 0.5 long before the screen: row 0 all along.
    check(-(1 << 25), 0, 300, 1);
    check(-(1 << 24), 150, 319, -(1 << 20));
    for (int n = 0; n < 40; n++) {
        const int x1 = far(random), y1 = far(random);
        const int x2 = near_x(random), y2 = near_y(random);
        if (n % 2)
            check(x1, y2, x2, y1 / 64); // mostly along x from far left or right
        else
            check(x1, y1, x2, y2);
    }
}

// Lines anywhere in the int range into buffers that fault past either end;
// all members agree, and so do both orders of the endpoints.
TEST(Line, RandomFarLinesStayInsideTheBuffers)
{
    std::mt19937 random(31337);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX), near(-400, 600);
    std::uniform_real_distribution<float> slope(-3.0f, 3.0f);
    Planes planes;
    GuardedBuffer<uint32_t> front(64000, GuardedBuffer<uint32_t>::Flush::start);
    for (int n = 0; n < 30; n++) {
        const int x1 = any(random), y1 = any(random);
        const int x2 = n % 3 ? near(random) : any(random), y2 = n % 3 ? near(random) : any(random);
        const Drawn drawn = planes.draw(x1, y1, x2, y2);
        EXPECT_EQ(drawn.line, drawn.linec);
        EXPECT_EQ(drawn.linecolorc, drawn.linec);
        EXPECT_EQ(drawn.red, drawn.linec);
        EXPECT_TRUE(drawn.values_ok);
        EXPECT_EQ(planes.draw(x2, y2, x1, y1).linec, drawn.linec)
            << x1 << ", " << y1 << " – " << x2 << ", " << y2;

        const float delta = slope(random);
        front.fill(paper);
        linedeltac(x1, y1, x2, y2, front.data(), ink, delta);
        const std::vector<int64_t> forward = changed_words(front.data(), 64000, paper);
        front.fill(paper);
        linedeltac(x2, y2, x1, y1, front.data(), ink, delta);
        EXPECT_EQ(changed_words(front.data(), 64000, paper), forward);
    }
}
