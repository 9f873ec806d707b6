/*
 * Checks affimg pixel by pixel: a record's picture, stretched over a box, is drawn into a frame
 * 320 words wide and compared with what should be there. The first two tests state the result by
 * hand, as covered boxes, picture columns and rows, and blended words. The later ones draw the
 * same record with reference_affimg into a second frame that starts out equal, and require the two
 * to match. Since frames start from known words, a stray write outside the box fails as surely as
 * a wrong pixel inside.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "render_paths.h"
#include "render.h"
#include "render_kernel.h"
#include "sprite.h"

namespace {

// Half-open ranges, both x bounds before the y bounds: {5, 69, 10, 74} covers columns 5 to 68 and
// rows 10 to 73.
struct Box {
    int x1, x2, y1, y2; // covered screen pixels, upper bounds exclusive
};

} // namespace

// The picture is filled with position_word, so one comparison per screen pixel checks both where
// the box lands and which picture pixel was sampled there.
TEST_P(Affimg, ProjectsClipsAndStretches)
{
    struct Case {
        const char *what;
        double x1, y1, x2, y2;
        float crx, cry, crz;
        Box covered;                    // empty when x1 == x2
        std::function<int(int)> column; // picture column shown at screen x
        std::function<int(int)> row;    // picture row shown at screen y
    };
    auto same = [](int v) { return v; };
    auto twice = [](int v) { return 2 * v; };
    auto half = [](int v) { return v / 2; };
    const Box none = {0, 0, 0, 0};
    // Each edge becomes (edge + offset) × zoom, cut toward zero, and the picture's 128 columns
    // spread over the width before clipping. With offset 10 and zoom 0.5, edges 0 and 128 become 5
    // and 69, so 64 pixels show every second column. A box from -100 to 412 is 512 wide, hence
    // column (x + 100) / 4 although only 320 pixels are visible.
    const Case cases[] = {
        {"1:1 at the corner", 0, 0, 128, 128, 0, 0, 1, {0, 128, 0, 128}, same, same},
        {"zoom 2 of a 64 box", 0, 0, 64, 64, 0, 0, 2, {0, 128, 0, 128}, same, same},
        {"zoom 2 of a 128 box: 2x2 blocks, clipped below", 0, 0, 128, 128, 0, 0, 2, {0, 256, 0, 200}, half, half},
        {"64 wide: every second column", 0, 0, 64, 128, 0, 0, 1, {0, 64, 0, 128}, twice, same},
        {"256 wide: every column twice", 0, 0, 256, 128, 0, 0, 1, {0, 256, 0, 128}, half, same},
        {"32 high: every fourth row", 0, 0, 128, 32, 0, 0, 1, {0, 128, 0, 32}, same, [](int y) { return 4 * y; }},
        {"off the left edge", -64, 0, 64, 128, 0, 0, 1, {0, 64, 0, 128}, [](int x) { return x + 64; }, same},
        {"off the right edge",
         300,
         0,
         428,
         128,
         0,
         0,
         1,
         {300, 320, 0, 128},
         [](int x) { return x - 300; },
         same},
        {"off the top edge",
         10,
         -100,
         138,
         28,
         0,
         0,
         1,
         {10, 138, 0, 28},
         [](int x) { return x - 10; },
         [](int y) { return y + 100; }},
        {"off the bottom edge",
         0,
         150,
         128,
         278,
         0,
         0,
         1,
         {0, 128, 150, 200},
         same,
         [](int y) { return y - 150; }},
        {"larger than the screen on every side",
         -100,
         -60,
         412,
         252,
         0,
         0,
         1,
         {0, 320, 0, 200},
         [](int x) { return (x + 100) / 4; },
         [](int y) { return (y + 60) * 128 / 312; }},
        {"camera offset brings it home", 300, 0, 428, 128, -300, 0, 1, {0, 128, 0, 128}, same, same},
        {"offset added before the zoom",
         0,
         0,
         128,
         128,
         10,
         20,
         0.5f,
         {5, 69, 10, 74},
         [](int x) { return 2 * (x - 5); },
         [](int y) { return 2 * (y - 10); }},
        {"edges truncate toward zero",
         -1.9,
         0,
         126.7,
         128,
         0,
         0,
         1,
         {0, 126, 0, 128},
         [](int x) { return (x + 1) * 128 / 127; },
         same},
        {"both x edges truncate to 0", -0.5, 0, 0.9, 128, 0, 0, 1, none, same, same},
        {"zoom 0", 0, 0, 128, 128, 5, 5, 0, none, same, same},
        {"negative zoom reverses the box", 0, 0, 128, 128, 0, 0, -1, none, same, same},
        {"negative zoom of a reversed box is not mirrored",
         -10,
         -20,
         -138,
         -148,
         0,
         0,
         -1,
         {10, 138, 20, 148},
         [](int x) { return x - 10; },
         [](int y) { return y - 20; }},
        {"reversed box at positive zoom", 128, 0, 0, 128, 0, 0, 1, none, same, same},
        {"wholly left", -128, 0, 0, 128, 0, 0, 1, none, same, same},
        {"wholly right", 320, 0, 448, 128, 0, 0, 1, none, same, same},
        {"wholly below", 0, 200, 128, 328, 0, 0, 1, none, same, same},
        // In single precision 128 - 1e-9 would round up to 128.
        {"the sum is formed in double",
         0,
         0,
         128 - 1e-9,
         128,
         0,
         0,
         1,
         {0, 127, 0, 128},
         [](int x) { return x * 128 / 127; },
         same},
        // 10 × 0.7f is 6.9999999 in double but rounds to 7 in single precision.
        {"the product is formed in double",
         0,
         0,
         10,
         128,
         0,
         0,
         0.7f,
         {0, 6, 0, 89},
         [](int x) { return x * 128 / 6; },
         [](int y) { return y * 128 / 89; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto record = record_of(c.x1, c.y1, c.x2, c.y2, position_word);
        Frame frame(frame_words, untouched);
        affimg(*record, c.crx, c.cry, c.crz, frame.data());
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 320; x++) {
                uint32_t word = frame[x + y * 320];
                bool inside = x >= c.covered.x1 && x < c.covered.x2 && y >= c.covered.y1 && y < c.covered.y2;
                // The conditional calls the lambdas only for covered pixels, so elsewhere their
                // formulas may leave the range 0 to 127: x - 300 is negative left of column 300.
                uint32_t expected = inside ? position_word(c.column(x), c.row(y)) : untouched;
                ASSERT_EQ(word, expected) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_P(Affimg, WritesByTheTopByte)
{
    struct Case {
        const char *what;
        uint32_t sprite, background, expected;
    };
    // For a top byte w from 1 to 254, each expected channel is sprite × (255 - w) / 256 plus
    // background × w / 256, both quotients cut before they are added. White over white at w = 128
    // gives 126 + 127 = 253, or 0xfd, where dividing the sum would give 254. For 0x80c86400 over
    // 0x000064c8, red is 200 × 127 / 256 = 99 (0x63) and blue 200 × 128 / 256 = 100 (0x64).
    const Case cases[] = {
        {"opaque copies the word", 0x00102030, 0xffabcdef, 0x00102030},
        {"invisible keeps the word, top byte included", 0xff123456, 0x89abcdef, 0x89abcdef},
        {"top byte 128 blends", 0x80c86400, 0x000064c8, 0x00636364},
        {"the background's top byte is not read", 0x80c86400, 0x7f0064c8, 0x00636364},
        {"white over white at weight 1", 0x01ffffff, 0x00ffffff, 0x00fdfdfd},
        {"white over white at weight 128: quotients taken apart", 0x80ffffff, 0x00ffffff, 0x00fdfdfd},
        {"white over white at weight 254", 0xfeffffff, 0xffffffff, 0x00fdfdfd},
        {"black over white at weight 254", 0xfe000000, 0x00ffffff, 0x00fdfdfd},
        {"weight 1 over black", 0x01c80a01, 0x00000000, 0x00c60900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto record = record_of(10, 20, 138, 148, [&](int, int) { return c.sprite; });
        Frame frame(frame_words, c.background);
        affimg(*record, 0, 0, 1, frame.data());
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                bool inside = x >= 10 && x < 138 && y >= 20 && y < 148;
                ASSERT_EQ(frame[x + y * 320], inside ? c.expected : c.background)
                    << "at (" << x << ", " << y << ")";
            }
    }
}

namespace {

// Pictures like real sprites: runs of opaque and invisible pixels with
// blended ones between, of random colours.
std::unique_ptr<shmil> random_record(std::mt19937 &random)
{
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_int_distribution<int> kind(0, 9);
    auto record = std::make_unique<shmil>();
    // Kinds 0 to 3 are opaque, 4 to 6 invisible, 7 to 9 blended. About three pixels in ten draw a
    // new kind, which may fall in the same group, so runs of uneven length form.
    int current = kind(random);
    for (uint32_t &word : record->dessin) {
        if (kind(random) < 3)
            current = kind(random);
        // Invisible pixels get a random colour too, so a drawer that lets it through changes the
        // frame. The blended branch makes top bytes from 1 to 254, clear of the two values that
        // copy or skip.
        uint32_t colour = any(random) & 0xffffff;
        if (current < 4)
            word = colour;
        else if (current < 7)
            word = 0xff000000 | colour;
        else
            word = (1 + any(random) % 254) << 24 | colour;
    }
    record->next = nullptr;
    return record;
}

void random_box(std::mt19937 &random, shmil &record, float &crx, float &cry, float &crz)
{
    std::uniform_real_distribution<double> place(-450, 550);
    std::uniform_int_distribution<int> pick(0, 9);
    // Gives a width or height to add to the first edge; seven draws in ten take the default range.
    // A negative extent reverses the box, which then has pixels only if a negative zoom reverses
    // it back.
    auto extent = [&]() {
        switch (pick(random)) {
        case 0:
            return std::uniform_real_distribution<double>(-30, 3)(random); // reversed, empty, tiny
        case 1:
            return std::uniform_real_distribution<double>(0, 12)(random); // a few pixels
        case 2:
            return std::uniform_real_distribution<double>(500, 3000)(random); // past every edge
        default:
            return std::uniform_real_distribution<double>(8, 400)(random);
        }
    };
    record.x1 = place(random);
    record.y1 = place(random) * 0.6;
    record.x2 = record.x1 + extent();
    record.y2 = record.y1 + extent();
    if (pick(random) == 0) { // whole-number edges, as most records have
        record.x1 = std::round(record.x1);
        record.x2 = std::round(record.x2);
    }
    crx = static_cast<float>(std::uniform_real_distribution<double>(-250, 250)(random));
    cry = static_cast<float>(std::uniform_real_distribution<double>(-150, 150)(random));
    switch (pick(random)) {
    case 0:
        crz = 0;
        break;
    case 1:
        crz = static_cast<float>(std::uniform_real_distribution<double>(-3, 0)(random));
        break;
    case 2:
        crz = 1;
        break;
    default:
        crz = static_cast<float>(std::uniform_real_distribution<double>(0.05, 4)(random));
        break;
    }
}

} // namespace

TEST_P(Affimg, MatchesTheFormulaOverRandomBoxes)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<uint32_t> any;
    Frame noise(frame_words);
    for (uint32_t &word : noise)
        word = any(random);
    Frame got(frame_words), want(frame_words);
    for (int round = 0; round < 1500; round++) {
        auto record = random_record(random);
        float crx, cry, crz;
        random_box(random, *record, crx, cry, crz);
        const uint32_t mix = any(random);
        // Both frames need the same background because blended pixels depend on it. The xor with
        // one fresh word changes it each round without drawing a random number per pixel.
        for (int i = 0; i < frame_words; i++)
            got[i] = want[i] = noise[i] ^ mix;
        affimg(*record, crx, cry, crz, got.data());
        reference_affimg(*record, crx, cry, crz, want.data());
        expect_same_frames(got, want,
                           "round " + std::to_string(round) + ": box " + std::to_string(record->x1) + ", " +
                               std::to_string(record->y1) + " to " + std::to_string(record->x2) + ", " +
                               std::to_string(record->y2) + " camera " + std::to_string(crx) + ", " +
                               std::to_string(cry) + " zoom " + std::to_string(crz));
        // A fatal assertion inside a helper returns only from the helper, so the test must ask for
        // it to stop at the first bad round.
        if (HasFatalFailure())
            return;
    }
}

// Where a picture lies against the cache lines decides where the wide
// drawers start their windows: each place a record can have gets random boxes.
TEST_P(Affimg, EveryPlaceOfThePictureInACacheLineSamplesLikeTheFormula)
{
    std::mt19937 random(20240612);
    // Reaching a 64-byte boundary takes up to 63 bytes and the shift up to 63 more, which the
    // extra 128 hold.
    std::vector<unsigned char> block(sizeof(shmil) + 128);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block.data());
    // Rounds up to a multiple of 64: an address 16 past a boundary moves on by 48. The outer
    // remainder turns 64 into 0 when the block is already aligned.
    unsigned char *line = block.data() + (64 - start % 64) % 64;
    Frame got(frame_words), want(frame_words);
    for (size_t shift = 0; shift < 64; shift += alignof(shmil)) {
        // Steps of alignof(shmil) keep every placement valid. The record lives in the vector's
        // bytes and must not be deleted.
        shmil *record = new (line + shift) shmil(*random_record(random));
        for (int round = 0; round < 150; round++) {
            float crx, cry, crz;
            random_box(random, *record, crx, cry, crz);
            std::fill(got.begin(), got.end(), untouched);
            std::fill(want.begin(), want.end(), untouched);
            affimg(*record, crx, cry, crz, got.data());
            reference_affimg(*record, crx, cry, crz, want.data());
            expect_same_frames(got, want,
                               "picture " + std::to_string(shift) + " bytes past a line, round " +
                                   std::to_string(round));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_P(Affimg, EveryWidthAndOffsetSamplesLikeTheFormula)
{
    // One row high and full of distinct columns: each width from 1 to 700
    // pixels, starting at every offset of a sweep across the left edge.
    auto record = record_of(0, 0, 0, 1, position_word);
    Frame got(frame_words, untouched), want(frame_words, untouched);
    // The box is one unit high, and the camera offset of 5 puts it on row 5. The pointers stay
    // valid because neither frame is resized.
    uint32_t *got_row = got.data() + 5 * 320;
    uint32_t *want_row = want.data() + 5 * 320;
    for (int width = 1; width <= 700; width++) {
        // Starts wholly left of the screen and runs past column 319. The step grows with the width
        // to bound the work: width 1 tries every position, width 700 moves by 234 and tries -703,
        // -469, -235, -1 and 233.
        for (int left = -width - 3; left < 330; left += 1 + width / 3) {
            record->x1 = left;
            record->x2 = left + width;
            affimg(*record, 0, 5, 1, got.data());
            reference_affimg(*record, 0, 5, 1, want.data());
            for (int x = 0; x < 320; x++)
                ASSERT_EQ(got_row[x], want_row[x]) << "width " << width << " from " << left << " at " << x;
            // Only row 5 is reset. A word written to another row stays until the comparison after
            // the loops, so that single check covers all rounds.
            std::fill(got_row, got_row + 320, untouched);
            std::fill(want_row, want_row + 320, untouched);
        }
    }
    // Nothing outside row 5 was ever written.
    EXPECT_EQ(got, Frame(frame_words, untouched));
}

DORBO3_ON_EVERY_RENDER_PATH();
