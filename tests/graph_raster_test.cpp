/*
 * Checks putpixel, putpixelc and box on a 320 by 200 frame of 64000 words, where the pixel at (x,
 * y) is word x + y * 320. Each check fills the frame with paper, draws in ink, and compares the
 * list of changed words with the expected one, so a missing pixel and a stray one both fail.
 * Tables cover the edges and the int limits, then random coordinates cover the rest.
 */
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "graph.h"
#include "guarded_buffer.h"
#include "raster_support.h"

namespace {

const uint32_t ink = 0xdeadbeef; // top byte set: colours are stored unchanged
// Must differ from ink, or a drawn word could not be told from an untouched one.
const uint32_t paper = 0x01020304;

// Both corners are inclusive. Going row by row yields the words in ascending order, and the tests
// compare them as ordered lists.
std::vector<int64_t> words_of_rect(int left, int top, int right, int bottom)
{
    std::vector<int64_t> words;
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            words.push_back(x + y * 320);
    return words;
}

struct PixelCase {
    int x, y;
    int64_t word; // -1: nothing is written
};

// The word is x + y * 320, so (3, 2) gives 3 + 640 = 643. The off-screen entries include points
// whose raw word would still land inside the frame, so a bounds check on the word alone would let
// them through. In the last one the row offset wraps to 64, which would make word 128.
const PixelCase pixel_cases[] = {
    {3, 2, 643},
    {0, 0, 0},
    {319, 199, 63999},
    {319, 0, 319},
    {0, 199, 63680},
    {320, 0, -1},
    {0, 200, -1},
    {-1, 5, -1},
    {5, -1, -1},
    {330, 0, -1},  // would be column 10 of row 1 as a raw word
    {-1, 1, -1},   // would be column 319 of row 0
    {-320, 1, -1}, // would be word 0
    {INT_MAX, 0, -1},
    {0, INT_MAX, -1},
    {INT_MIN, 0, -1},
    {0, INT_MIN, -1},
    {INT_MIN, INT_MIN, -1},
    {INT_MAX, INT_MAX, -1},
    {13421773, 0, -1}, // 13421773 * 320 wraps to 64 in 32 bits
    {64, 13421773, -1},
};

} // namespace

TEST(Pixel, BothWriteTheWordOnScreenAndNothingOffIt)
{
    for (auto put : {&putpixel, &putpixelc}) {
        for (const PixelCase &c : pixel_cases) {
            GuardedBuffer<uint32_t> frame(64000);
            frame.fill(paper);
            put(c.x, c.y, frame.data(), ink);
            std::vector<int64_t> expected;
            // For an off-screen point the expected list stays empty, so a single changed word
            // fails the case.
            if (c.word >= 0) {
                expected.push_back(c.word);
                EXPECT_EQ(frame[c.word], ink);
            }
            EXPECT_EQ(changed_words(frame.data(), 64000, paper), expected)
                << (put == &putpixel ? "putpixel" : "putpixelc") << " at " << c.x << ", " << c.y;
        }
    }
}

TEST(Box, FillsTheClippedRectangle)
{
    struct Case {
        int x1, y1, x2, y2;
        int left, top, right, bottom; // the filled words; right < left: none
    };
    // The first four numbers go to box, the last four are what remains on screen: 300, 190 to 400,
    // 300 is cut to 319, 199. Swapped corners draw nothing; box is not expected to reorder them.
    const Case cases[] = {
        {10, 20, 12, 21, 10, 20, 12, 21},
        {5, 5, 5, 5, 5, 5, 5, 5},
        {-5, -5, 3, 2, 0, 0, 3, 2},
        {300, 190, 400, 300, 300, 190, 319, 199},
        {320, 0, 400, 10, 0, 0, -1, 0},
        {0, 200, 10, 300, 0, 0, -1, 0},
        {12, 20, 10, 21, 0, 0, -1, 0},  // swapped in x
        {10, 21, 12, 20, 0, 0, -1, 0},  // swapped in y
        {-30, 10, -1, 20, 0, 0, -1, 0}, // wholly left
        {10, -30, 20, -1, 0, 0, -1, 0}, // wholly above
        {319, 0, 1000, 0, 319, 0, 319, 0},
        {0, 199, 0, 5000, 0, 199, 0, 199},
        {319, 199, 319, 199, 319, 199, 319, 199},
        {-1000, 50, 0, 50, 0, 50, 0, 50},
        {50, -1000, 50, 0, 50, 0, 50, 0},
        {0, 0, 319, 199, 0, 0, 319, 199},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 319, 199},
        {INT_MAX, 0, INT_MAX, 10, 0, 0, -1, 0},
        {0, INT_MAX, 10, INT_MAX, 0, 0, -1, 0},
        {INT_MIN, 0, INT_MIN, 10, 0, 0, -1, 0},
    };
    for (const Case &c : cases) {
        GuardedBuffer<uint32_t> frame(64000);
        frame.fill(paper);
        box(c.x1, c.y1, c.x2, c.y2, frame.data(), ink);
        std::vector<int64_t> expected;
        if (c.right >= c.left)
            expected = words_of_rect(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(changed_words(frame.data(), 64000, paper), expected)
            << c.x1 << ", " << c.y1 << " – " << c.x2 << ", " << c.y2;
        // The comparison above shows only where words changed; this checks that they hold ink.
        for (int64_t word : expected)
            ASSERT_EQ(frame[word], ink);
    }
}

// Boxes and pixels anywhere in the int range, near and far, into buffers
// that fault on any access past either end.
TEST(Box, RandomBoxesAndPixelsStayInsideTheBuffer)
{
    // The fixed seed makes a failing case repeat on the next run.
    std::mt19937 random(1234);
    // At 400 many boxes touch the screen; the larger scales mostly test clipping and overflow far
    // away from it.
    const int scales[] = {400, 100000, INT_MAX};
    for (auto flush : {GuardedBuffer<uint32_t>::Flush::end, GuardedBuffer<uint32_t>::Flush::start}) {
        GuardedBuffer<uint32_t> frame(64000, flush);
        for (int scale : scales) {
            // Negating INT_MAX would leave out INT_MIN, so the full range names it explicitly.
            std::uniform_int_distribution<int> coordinate(scale == INT_MAX ? INT_MIN : -scale, scale);
            for (int n = 0; n < 300; n++) {
                const int x1 = coordinate(random), y1 = coordinate(random);
                const int x2 = coordinate(random), y2 = coordinate(random);
                // The frame is shared by all rounds, so it must be repainted before each draw or
                // earlier ink would count as changed.
                frame.fill(paper);
                box(x1, y1, x2, y2, frame.data(), ink);
                // Clips each side on its own without ordering the corners: x1 = 350 and x2 = 390
                // give left 350 and right 319, which is empty.
                const int left = std::max(x1, 0), right = std::min(x2, 319);
                const int top = std::max(y1, 0), bottom = std::min(y2, 199);
                std::vector<int64_t> expected;
                if (left <= right && top <= bottom)
                    expected = words_of_rect(left, top, right, bottom);
                ASSERT_EQ(changed_words(frame.data(), 64000, paper), expected)
                    << x1 << ", " << y1 << " – " << x2 << ", " << y2;

                for (auto put : {&putpixel, &putpixelc}) {
                    frame.fill(paper);
                    put(x1, y1, frame.data(), ink);
                    std::vector<int64_t> pixel;
                    // The range test comes first because y1 * 320 would overflow int for far rows.
                    if (x1 >= 0 && x1 <= 319 && y1 >= 0 && y1 <= 199)
                        pixel.push_back(x1 + y1 * 320);
                    ASSERT_EQ(changed_words(frame.data(), 64000, paper), pixel) << x1 << ", " << y1;
                }
            }
        }
    }
}
