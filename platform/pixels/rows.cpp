#include "pixels/rows.h"

#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/error.h"

const char *const unsupported_conversion = "unsupported hermes pixel format conversion";
const char *const conversion_failure = "hermes conversion failure";

AlignedRows::AlignedRows(int width, int height, int bytes)
{
    // Rounds up to a multiple of four: 5 pixels of 3 bytes make 15, so the pitch is 16, or 4 words
    // a row.
    pitch = (width * bytes + 3) & ~3;
    words.reset(new (std::nothrow) uint32_t[static_cast<size_t>(pitch / 4) * height]);
    if (!words)
        throw Error(conversion_failure);
}

void copy_rows(const void *from, int from_pitch, void *to, int to_pitch, size_t row_bytes, int rows)
{
    const auto *in = static_cast<const uint8_t *>(from);
    auto *out = static_cast<uint8_t *>(to);
    // A gap in either picture takes the row-by-row path, which leaves the destination's padding
    // bytes untouched.
    if (static_cast<size_t>(from_pitch) == row_bytes && static_cast<size_t>(to_pitch) == row_bytes) {
        std::memmove(out, in, row_bytes * rows);
        return;
    }
    for (int y = 0; y < rows; y++)
        std::memmove(out + static_cast<size_t>(y) * to_pitch, in + static_cast<size_t>(y) * from_pitch,
                     row_bytes);
}

namespace {

// One row's pixels with `bits` set, from `in` to `out` (the same row, or
// another); the rows may start anywhere.
void set_row(uint8_t *out, const uint8_t *in, int width, uint32_t bits)
{
    size_t x = 0;
    const size_t pixels = static_cast<size_t>(width);
#ifdef __SSE2__
    // Sixteen pixels a step in whole vectors, as fast as the copy alone:
    // the compiler's own widening of the loop below costs half as much again.
    const __m128i set = _mm_set1_epi32(static_cast<int>(bits));
    for (; x + 16 <= pixels; x += 16)
        for (size_t i = 0; i < 4; i++) {
            __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * (x + 4 * i)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * (x + 4 * i)), _mm_or_si128(four, set));
        }
#endif
    // Finishes what the vectors leave, or does the whole row without SSE2: at width 35 they cover
    // 32 pixels and this loop 3. Going through memcpy keeps unaligned addresses legal.
    for (; x < pixels; x++) {
        uint32_t pixel;
        std::memcpy(&pixel, in + 4 * x, 4);
        pixel |= bits;
        std::memcpy(out + 4 * x, &pixel, 4);
    }
}

} // namespace

void set_pixel_bits(void *pixels, int pitch, int width, int height, uint32_t bits)
{
    auto *rows = static_cast<uint8_t *>(pixels);
    for (int y = 0; y < height; y++) {
        uint8_t *row = rows + static_cast<size_t>(y) * pitch;
        // Working in place is fine because set_row() loads each group of pixels before storing it
        // at the same offset.
        set_row(row, row, width, bits);
    }
}

void copy_pixels_setting(const void *from, int from_pitch, void *to, int to_pitch, int width, int height,
                         uint32_t bits)
{
    const auto *in = static_cast<const uint8_t *>(from);
    auto *out = static_cast<uint8_t *>(to);
    for (int y = 0; y < height; y++)
        set_row(out + static_cast<size_t>(y) * to_pitch, in + static_cast<size_t>(y) * from_pitch, width, bits);
}

StagedRows rows_to_read(const void *pixels, int pitch, int width, int height, int bytes)
{
    StagedRows rows;
    rows.width = width;
    rows.height = height;
    if (word_aligned(pixels, pitch)) {
        // These are the caller's own pixels with const dropped, so they may only be read through
        // the result.
        rows.pixels = static_cast<uint8_t *>(const_cast<void *>(pixels));
        rows.pitch = pitch;
        return rows;
    }
    rows.copy.emplace(width, height, bytes);
    rows.pixels = rows.copy->bytes();
    rows.pitch = rows.copy->pitch;
    copy_rows(pixels, pitch, rows.pixels, rows.pitch, static_cast<size_t>(width) * bytes, height);
    return rows;
}

StagedRows rows_to_write(void *pixels, int pitch, int width, int height, int bytes, int x, int y, int w, int h)
{
    StagedRows rows;
    if (word_aligned(pixels, pitch)) {
        rows.pixels = static_cast<uint8_t *>(pixels);
        rows.pitch = pitch;
        rows.width = width;
        rows.height = height;
        rows.x = x;
        rows.y = y;
        return rows;
    }
    rows.copy.emplace(w, h, bytes);
    rows.pixels = rows.copy->bytes();
    rows.pitch = rows.copy->pitch;
    rows.width = w;
    rows.height = h;
    // With pitch 101, 3 bytes a pixel and the corner at (5, 2), this is byte 2 * 101 + 5 * 3 =
    // 217. It points into the caller's picture, which must live until rows_written().
    rows.corner =
        static_cast<uint8_t *>(pixels) + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes;
    rows.corner_pitch = pitch;
    rows.row_bytes = static_cast<size_t>(w) * bytes;
    return rows;
}

void rows_written(const StagedRows &rows)
{
    if (rows.copy)
        copy_rows(rows.pixels, rows.pitch, rows.corner, rows.corner_pitch, rows.row_bytes, rows.height);
}
