/*
 * Copies a picture between two pixel layouts, resizing it on the way if needed. Equal formats take
 * a plain byte copy, which does its own nearest sampling; differing ones go through pixman at
 * matching size, after a stretch into a temporary buffer when the sizes differ. Every refusal is
 * thrown before the destination is touched.
 */
#include "convert.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <pixman.h>

#include "error.h"
#include "pixman_blit.h"

namespace {

// The 16.16 step of the stretching rule; never 0 for sizes that fit an int.
uint32_t stretch_step(int source, int destination)
{
    // Widening to 64 bits first lets sources of 32768 or more survive the shift. Rounding down
    // keeps samples inside the source: 320 onto 200 gives 104857, so column 199 reads (199 ×
    // 104857) >> 16 = 318.
    return static_cast<uint32_t>((static_cast<uint64_t>(source) << 16) / static_cast<uint64_t>(destination));
}

// Equal formats: every pixel is copied unchanged, all of its bits.
void copy_same_format(const uint8_t *source, int source_width, int source_height, int source_pitch,
                      uint8_t *destination, int width, int height, int pitch, int bytes)
{
    if (source_width == width && source_height == height) {
        // Row by row, since the two pitches may differ; destination bytes beyond the pixels of a
        // row keep their values.
        for (int y = 0; y < height; y++)
            std::memcpy(destination + static_cast<size_t>(y) * pitch,
                        source + static_cast<size_t>(y) * source_pitch,
                        static_cast<size_t>(width) * bytes);
        return;
    }
    uint32_t xstep = stretch_step(source_width, width);
    uint32_t ystep = stretch_step(source_height, height);
    for (int y = 0; y < height; y++) {
        uint32_t sy = static_cast<uint32_t>((static_cast<uint64_t>(y) * ystep) >> 16);
        const uint8_t *row = source + static_cast<size_t>(sy) * source_pitch;
        uint8_t *out = destination + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; x++) {
            uint32_t sx = static_cast<uint32_t>((static_cast<uint64_t>(x) * xstep) >> 16);
            std::memcpy(out + static_cast<size_t>(x) * bytes, row + static_cast<size_t>(sx) * bytes, bytes);
        }
    }
}

} // namespace

void convert_picture(const void *source, int source_width, int source_height, int source_pitch,
                     const Format &source_format, const Palette &palette,
                     void *destination, int width, int height, int pitch,
                     const Format &destination_format)
{
    (void)palette;
    // Must precede the stretching, which divides by the destination size.
    if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0)
        throw Error("hermes conversion failure");
    // Tested before pixman's support, so a format pixman cannot handle still copies onto itself.
    if (source_format == destination_format) {
        copy_same_format(static_cast<const uint8_t *>(source), source_width, source_height, source_pitch,
                         static_cast<uint8_t *>(destination), width, height, pitch,
                         destination_format.bytes());
        return;
    }
    if (pixman_handles(source_format) && pixman_handles(destination_format)) {
        if (source_width == width && source_height == height) {
            pixman_blit(source, source_width, source_height, source_pitch, source_format,
                        destination, width, height, pitch, destination_format, 0, 0, width, height);
            return;
        }
        // Stretch first in the source format, so the sampling rule stays exact.
        int stretched_pitch = width * source_format.bytes();
        // Rows are packed without padding, and the caller's source stays unmodified.
        std::vector<uint8_t> stretched(static_cast<size_t>(stretched_pitch) * height);
        copy_same_format(static_cast<const uint8_t *>(source), source_width, source_height, source_pitch,
                         stretched.data(), width, height, stretched_pitch, source_format.bytes());
        pixman_blit(stretched.data(), width, height, stretched_pitch, source_format,
                    destination, width, height, pitch, destination_format, 0, 0, width, height);
        return;
    }
    // Reached when the formats differ and pixman lacks at least one of them.
    throw Error("unsupported hermes pixel format conversion");
}
