#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// What the conversion, the scaler, the outputs and the console's frames
// share: their error texts, row copies and the padding bits, and rows laid
// out as pixman wants them. Each helper on rows of pixels is written here once.

// No conversion between the two formats.
extern const char *const unsupported_conversion; // "unsupported hermes pixel format conversion"
// The pair cannot be stretched, the sizes are bad, or there is no memory.
extern const char *const conversion_failure; // "hermes conversion failure"

// pixman reads and writes rows that start on 4-byte boundaries.
inline bool word_aligned(const void *pixels, int pitch)
{
    return reinterpret_cast<uintptr_t>(pixels) % 4 == 0 && pitch % 4 == 0;
}

// A picture of width × height pixels of `bytes` bytes in word-aligned rows,
// owned for the length of one conversion. Throws conversion_failure when
// there is no memory for it.
struct AlignedRows {
    std::unique_ptr<uint32_t[]> words;
    int pitch = 0;

    AlignedRows(int width, int height, int bytes);
    uint8_t *bytes() { return reinterpret_cast<uint8_t *>(words.get()); }
};

// `rows` rows of `row_bytes` each from one picture to another; one copy
// where both are gapless.
void copy_rows(const void *from, int from_pitch, void *to, int to_pitch, size_t row_bytes, int rows);

// `bits` set in every 32-bit pixel of a picture of width × height, such as
// the padding byte a compositor reads as alpha.
void set_pixel_bits(void *pixels, int pitch, int width, int height, uint32_t bits);

// copy_rows for 32-bit pixels that sets `bits` in each on the way: one pass
// over the picture where the copy and set_pixel_bits would take two.
void copy_pixels_setting(const void *from, int from_pitch, void *to, int to_pitch, int width, int height,
                         uint32_t bits);

// A picture as pixman takes it: the picture itself where its rows are
// word-aligned, otherwise an aligned copy that stands in for it. Throws
// conversion_failure when there is no memory for the copy.
struct StagedRows {
    // What pixman is given: a picture of width × height, word-aligned, and
    // the corner of the rectangle to work on in it.
    uint8_t *pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;

    std::optional<AlignedRows> copy; // the stand-in, where one is needed
    // Where the stand-in's rows go back to, for rows_written().
    uint8_t *corner = nullptr;
    int corner_pitch = 0;
    size_t row_bytes = 0;
};

// The picture of width × height pixels of `bytes` bytes, for pixman to read:
// itself, or a copy of it.
StagedRows rows_to_read(const void *pixels, int pitch, int width, int height, int bytes);

// The rectangle (x, y, w, h) of such a picture, for pixman to write: the
// picture itself, or a copy of the rectangle's size (its corner then 0, 0)
// whose rows rows_written() puts in place.
StagedRows rows_to_write(void *pixels, int pitch, int width, int height, int bytes, int x, int y, int w, int h);

// After pixman has written: the stand-in's rows into the picture, where
// there was one.
void rows_written(const StagedRows &rows);
