#if defined(__aarch64__)

#include <arm_neon.h>

#include "render_kernel.h"

namespace {

// Four pixels at once by the top byte of `up`: 0 copies it, 255 keeps
// `down`, anything between blends. Blue and red, then green, are multiplied
// in 16-bit lanes, each product shifted down on its own; the two halves
// cannot carry, as their sum stays below 255.
inline uint32x4_t mix(uint32x4_t up, uint32x4_t down)
{
    const uint32x4_t low_bytes = vdupq_n_u32(0x00ff00ff);
    const uint32x4_t sdw = vshrq_n_u32(up, 24);
    const uint16x8_t weight = vreinterpretq_u16_u32(vorrq_u32(sdw, vshlq_n_u32(sdw, 16))); // sdw in both halves
    const uint16x8_t keep = vreinterpretq_u16_u32(veorq_u32(vreinterpretq_u32_u16(weight), low_bytes));
    auto part = [&](uint32x4_t down_lanes, uint32x4_t up_lanes) {
        return vaddq_u16(
            vshrq_n_u16(vmulq_u16(vreinterpretq_u16_u32(vandq_u32(down_lanes, low_bytes)), weight), 8),
            vshrq_n_u16(vmulq_u16(vreinterpretq_u16_u32(vandq_u32(up_lanes, low_bytes)), keep), 8));
    };
    const uint32x4_t blue_red = vreinterpretq_u32_u16(part(down, up));
    const uint32x4_t green = vreinterpretq_u32_u16(part(vshrq_n_u32(down, 8), vshrq_n_u32(up, 8)));
    uint32x4_t out = vorrq_u32(blue_red, vshlq_n_u32(vandq_u32(green, vdupq_n_u32(0xff)), 8));
    out = vbslq_u32(vceqq_u32(sdw, vdupq_n_u32(0)), up, out);
    return vbslq_u32(vceqq_u32(sdw, vdupq_n_u32(255)), down, out);
}

// Runs of opaque or invisible pixels, the most of any sprite, skip the blend.
inline void treat4(uint32x4_t up, uint32_t *target)
{
    const uint32x4_t sdw = vshrq_n_u32(up, 24);
    if (vmaxvq_u32(sdw) == 0) {
        vst1q_u32(target, up);
        return;
    }
    if (vminvq_u32(sdw) == 255)
        return;
    vst1q_u32(target, mix(up, vld1q_u32(target)));
}

// The last four pixels of a row are worked out from the frame buffer as it
// was and written after the others: where they overlap, both give the same
// words, and nothing is touched past the row's end.
void treat_line(const uint32_t *line, uint32_t *target, int width)
{
    if (width < 4) {
        for (int i = 0; i < width; i++)
            target[i] = treat(line[i], target[i]);
        return;
    }
    const int last = width - 4;
    const uint32x4_t up_last = vld1q_u32(line + last);
    const uint32x4_t down_last = vld1q_u32(target + last);
    for (int i = 0; i < last; i += 4)
        treat4(vld1q_u32(line + i), target + i);
    const uint32x4_t sdw = vshrq_n_u32(up_last, 24);
    if (vminvq_u32(sdw) != 255)
        vst1q_u32(target + last, mix(up_last, down_last));
}

} // namespace

void draw_rows_neon(const SpriteRows &job)
{
    uint32_t line[320];
    int gathered = -1;
    for (int k = 0; k < job.count; k++) {
        // Rows that show the same picture row share one stretched line.
        if (job.rows[k] != gathered) {
            gathered = job.rows[k];
            const uint32_t *source = job.dessin + gathered * 128;
            for (int i = 0; i < job.width; i++)
                line[i] = source[job.columns[i]];
        }
        treat_line(line, job.target + k * 320, job.width);
    }
}

#endif
