#include "x11/block_transform.h"

#include <algorithm>

namespace {

constexpr int64_t one = 65536; // 1.0 in 16.16

// The translation that keeps every sample of `length` source pixels inside
// its own pixel when each is `factor` destination pixels wide and the step
// is `step`; false when no translation leaves a margin of a few units.
// The server puts destination pixel i at step × (i + ½) + translation, up to
// half a unit of rounding, and takes one unit off before dropping the
// fraction; the margin covers both with room to spare.
bool centring(int64_t step, int factor, int length, int32_t &translation)
{
    // The sample's offset into its source pixel, before the translation,
    // in units of 1/131072 so that the half pixel stays whole.
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (int i = 0; i < length * factor; i++) {
        int64_t offset = step * (2 * i + 1) - 2 * one * (i / factor);
        low = std::min(low, offset);
        high = std::max(high, offset);
    }
    // translation t (in 1/65536) must give 2t + low > 0 and 2t + high < 2 one.
    constexpr int64_t margin = 8; // in 1/131072
    int64_t t = (2 * one - high - low) / 4;
    if (2 * t + low < margin || 2 * t + high > 2 * one - margin)
        return false;
    translation = static_cast<int32_t>(t);
    return true;
}

} // namespace

BlockTransform block_transform(int factor, int width, int height)
{
    factor = std::max(factor, 1);
    BlockTransform transform{{{static_cast<int32_t>(one), 0, 0},
                              {0, static_cast<int32_t>(one), 0},
                              {0, 0, static_cast<int32_t>(one)}}};
    if (factor == 1)
        return transform;
    const int64_t step = (one + factor / 2) / factor; // 1/N, rounded to the nearest unit
    int32_t x = 0, y = 0;
    if (centring(step, factor, width, x) && centring(step, factor, height, y)) {
        transform.matrix[0][0] = transform.matrix[1][1] = static_cast<int32_t>(step);
        transform.matrix[0][2] = x;
        transform.matrix[1][2] = y;
        return transform;
    }
    // (x, y, N): the server divides by N, and (i + ½) / N, truncated to
    // 1/65536, never falls on the pixel's lower edge.
    transform.matrix[2][2] = static_cast<int32_t>(one * factor);
    return transform;
}
