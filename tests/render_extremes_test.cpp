// The renderer at the edges of what a box can be: boxes far off the frame,
// coordinates near the limits of 32 bits, in memory that faults on the first
// word past the frame or the picture.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "guarded.h"
#include "reference_render.h"
#include "render_paths.h"
#include "render.h"
#include "render_kernel.h"
#include "sprite.h"

namespace {

// A frame buffer and a record each in memory that ends (or starts) at an
// inaccessible page: a write past the frame or a read past the picture faults.
struct Guarded {
    GuardedBlock frame_block, record_block;
    uint32_t *frame;
    shmil *record;

    explicit Guarded(GuardedBlock::Edge edge)
        : frame_block(frame_words * sizeof(uint32_t), edge), record_block(sizeof(shmil), edge),
          frame(static_cast<uint32_t *>(frame_block.data())), record(new (record_block.data()) shmil)
    {
    }
};

const uint32_t picture_colour = 0x00345678;
const double two31 = 2147483648.0;
const double two24 = 16777216.0;

} // namespace

TEST_P(Affimg, ExtremeBoxesStayInsideTheFrameAndThePicture)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const double dinf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        double x1, y1, x2, y2;
        float crx, cry, crz;
        bool drawn; // otherwise the frame is left alone
    };
    const Case cases[] = {
        {"NaN offset in x", 0, 0, 128, 128, nan, 0, 1, false},
        {"NaN offset in y", 0, 0, 128, 128, 0, nan, 1, false},
        {"NaN zoom", 0, 0, 128, 128, 0, 0, nan, false},
        {"infinite zoom", 0, 0, 128, 128, 0, 0, inf, false},
        {"minus infinite zoom", 0, 0, 128, 128, 0, 0, -inf, false},
        {"infinite offset", 0, 0, 128, 128, inf, -inf, 1, false},
        {"infinite edge", -dinf, 0, 128, 128, 0, 0, 1, false},
        {"zero times infinity", 0, 0, 128, 128, 0, 0, 0 * inf, false},
        {"edges of 1e30", -1e30, -1e30, 1e30, 1e30, 0, 0, 1, false},
        {"huge zoom", 0, 0, 128, 128, 0, 0, 1e30f, false},
        {"edges of 2^60", -1152921504606846976.0, 0, 1152921504606846976.0, 128, 0, 0, 1, false},
        {"right edge just past 2^31", 0, 0, two31, 128, 0, 0, 1, true},
        {"left edge just below -2^31", -two31 - 1, 0, 100, 128, 0, 0, 1, true},
        {"both edges past 2^31", -3e9, -3e9, 3e9, 3e9, 0, 0, 1, true},
        {"right edge 2^31 - 1", 0, 0, two31 - 1, 128, 0, 0, 1, true},
        {"width just past 2^31", -two31 + 10, 0, two31 - 10, 128, 0, 0, 1, true},
        {"offsets of 2^24 from the left edge", -two24 - 100, 0, 400, 128, 0, 0, 1, true},
        {"offsets of 2^24 from the top edge", 0, -two24 - 7, 128, 300, 0, 0, 1, true},
        {"offsets of 2^24 from both edges", -two24, -two24, two24, two24, 0, 0, 1, true},
        {"zoomed in a billion times", 0, 0, 128, 128, -64, -64, 1e9f, true},
        {"offset of 2^40 from the edge", -1099511627776.0, -1099511627776.0, 1e12, 1e12, 0, 0, 1, true},
        {"zoom 2^24 with a camera near the edge", 0, 0, 1, 1, -0.5f, -0.25f, 16777216.0f, true},
    };
    for (auto edge : {GuardedBlock::guard_after, GuardedBlock::guard_before}) {
        Guarded guarded(edge);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (edge == GuardedBlock::guard_after ? ", guard after" : ", guard before"));
            shmil &record = *guarded.record;
            record.x1 = c.x1;
            record.y1 = c.y1;
            record.x2 = c.x2;
            record.y2 = c.y2;
            for (uint32_t &word : record.dessin)
                word = picture_colour;
            record.next = nullptr;
            std::fill(guarded.frame, guarded.frame + frame_words, untouched);

            affimg(record, c.crx, c.cry, c.crz, guarded.frame);

            Frame got(guarded.frame, guarded.frame + frame_words);
            Frame want(frame_words, untouched);
            if (c.drawn) {
                reference_affimg(record, c.crx, c.cry, c.crz, want.data());
                ASSERT_NE(want, Frame(frame_words, untouched)) << "the case should cover pixels";
            }
            expect_same_frames(got, want, c.what);
        }
    }
}

TEST_P(Affimg, FarOffEdgesSampleLikeTheFormula)
{
    // The sampling tables are divided out in different ways as the covered
    // pixels lie further from the box's edges: boxes around each change.
    const int64_t offsets[] = {131072 - 400, 131072 - 325,   131072 - 4,   131072,
                               131072 + 77,  16777216 - 330, 16777216 - 3, 16777216};
    std::vector<std::pair<int64_t, int64_t>> boxes; // offset of the frame's corner, size
    for (int64_t offset : offsets)
        for (int64_t size : {offset + 330, offset + 1001, 3 * offset + 7})
            boxes.push_back({offset, size});
    // 128 × 4194319 + 1 is 63 × 8521791: the first column's quotient lies a
    // hair below 63.
    boxes.push_back({4194319, 8521791});
    auto record = record_of(0, 0, 1, 1, position_word);
    Frame got(frame_words), want(frame_words);
    for (const auto &box : boxes) {
        const int64_t offset = box.first, size = box.second;
        record->x1 = static_cast<double>(-offset);
        record->y1 = static_cast<double>(-offset / 2);
        record->x2 = static_cast<double>(size - offset);
        record->y2 = static_cast<double>(size - offset / 2);
        std::fill(got.begin(), got.end(), untouched);
        std::fill(want.begin(), want.end(), untouched);
        affimg(*record, 0, 0, 1, got.data());
        reference_affimg(*record, 0, 0, 1, want.data());
        expect_same_frames(got, want, "offset " + std::to_string(offset) + ", size " + std::to_string(size));
        if (HasFatalFailure())
            return;
    }
}

TEST_P(Affimg, ExtremeBoxesShowTheRightPicturePixel)
{
    // Where 32-bit products of the sampling would overflow, the picture
    // still lands where the exact arithmetic puts it.
    struct Case {
        const char *what;
        double x1, y1, x2, y2;
        int column, row; // shown on every pixel of the screen
    };
    const Case cases[] = {
        {"centre of a box 2^41 wide", -1099511627776.0, -1099511627776.0, 1099511627776.0, 1099511627776.0, 64,
         64},
        {"centre of a box 2^25 wide", -two24, -two24, two24, two24, 64, 64},
        {"first pixel of a box 3e9 wide", 0, 0, 3e9, 3e9, 0, 0},
        {"last pixel of a box 3e9 wide", -3e9 + 320, -3e9 + 200, 320, 200, 127, 127},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto record = record_of(c.x1, c.y1, c.x2, c.y2, position_word);
        Frame frame(frame_words, untouched);
        affimg(*record, 0, 0, 1, frame.data());
        for (int i = 0; i < frame_words; i++)
            ASSERT_EQ(frame[i], position_word(c.column, c.row)) << i;
    }
}

DORBO3_ON_EVERY_RENDER_PATH();
