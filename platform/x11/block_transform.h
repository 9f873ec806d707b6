#pragma once

#include <cstdint>

// The transform that has the X server enlarge a picture by a whole factor,
// in plain numbers so it can be checked without a server.
//
// RENDER maps each destination pixel's centre through a 3×3 matrix of 16.16
// fixed-point numbers to a point of the source picture, and nearest
// filtering takes the source pixel that point lies in (a point exactly on a
// boundary going to the lower one). 1/N is not a 16.16 number unless N is a
// power of two, so the step per destination pixel is a little off and the
// error grows across the row; the translation centres that error in each
// block, so every sample stays inside its own source pixel. Where the error
// would reach a block's edge (factors above about 20 for a 320-pixel row),
// the matrix is projective instead: a divisor of N in the last row, which
// the server divides by exactly, at more cost per pixel.
struct BlockTransform {
    int32_t matrix[3][3]; // 16.16: row-major, as XTransform
};

// For a width × height picture shown `factor` times larger (factor ≥ 1),
// sampled from the destination rectangle's own corner.
BlockTransform block_transform(int factor, int width, int height);
