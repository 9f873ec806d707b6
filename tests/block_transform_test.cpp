#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "x11/block_transform.h"

namespace {

// The source column (or row) that the X server's nearest sampling takes for
// destination pixels first … first + count - 1 of one band, done the way
// pixman does it: the band's first pixel centre transformed with rounding,
// then a step per pixel (affine), or a division per pixel (projective); one
// unit off before the fraction is dropped, so a boundary goes down.
// `axis` 0 is x, 1 is y. Returns the first pixel whose sample is wrong for
// an N×N block, or -1.
int first_wrong(const BlockTransform &t, int axis, int first, int count, int factor)
{
    const int64_t one = 65536;
    const int64_t centre = first * one + one / 2;
    // pixman_transform_point_3d: 64-bit products, rounded back to 16.16.
    int64_t v = (t.matrix[axis][axis] * centre + t.matrix[axis][2] * one + 0x8000) >> 16;
    int64_t w = (t.matrix[2][2] * one + 0x8000) >> 16;
    const bool projective = t.matrix[2][2] != one;
    for (int i = first; i < first + count; i++) {
        int64_t point = projective ? (v << 16) / w : v;
        int64_t picked = (point - 1) >> 16;
        if (picked != i / factor)
            return i;
        v += t.matrix[axis][axis];
    }
    return -1;
}

TEST(BlockTransform, EveryDestinationPixelSamplesItsOwnBlockAtEveryFactor)
{
    struct Size {
        int width, height;
    };
    for (Size size : {Size{320, 200}, Size{7, 3}, Size{1, 1}, Size{1024, 768}}) {
        for (int factor = 1; factor <= 40; factor++) {
            BlockTransform t = block_transform(factor, size.width, size.height);
            const std::string what =
                std::to_string(size.width) + "x" + std::to_string(size.height) + " at " + std::to_string(factor);
            const int lengths[2] = {size.width * factor, size.height * factor};
            for (int axis = 0; axis < 2; axis++) {
                // The whole row, and bands that start anywhere (a window
                // partly covered is drawn in pieces, each starting afresh).
                EXPECT_EQ(first_wrong(t, axis, 0, lengths[axis], factor), -1) << what << " axis " << axis;
                for (int start : {1, factor - 1, lengths[axis] / 2 + 1, lengths[axis] - 1}) {
                    if (start > 0 && start < lengths[axis]) {
                        EXPECT_EQ(first_wrong(t, axis, start, lengths[axis] - start, factor), -1)
                            << what << " axis " << axis << " from " << start;
                    }
                }
            }
        }
    }
}

TEST(BlockTransform, AffineWhereTheStepAllowsItProjectiveBeyond)
{
    // The cheap form for the factors of real screens, up to 8K's width at
    // 320×200; never a rotation or a shear.
    for (int factor : {1, 2, 3, 5, 6, 10, 12, 16, 20}) {
        BlockTransform t = block_transform(factor, 320, 200);
        EXPECT_EQ(t.matrix[2][2], 65536) << factor;
        EXPECT_EQ(t.matrix[0][1], 0);
        EXPECT_EQ(t.matrix[1][0], 0);
        EXPECT_EQ(t.matrix[2][0], 0);
        EXPECT_EQ(t.matrix[2][1], 0);
    }
    EXPECT_EQ(block_transform(1, 320, 200).matrix[0][0], 65536);
    EXPECT_EQ(block_transform(4, 320, 200).matrix[0][0], 16384); // a power of two is exact
    EXPECT_EQ(block_transform(40, 320, 200).matrix[2][2], 40 * 65536);
}

} // namespace
