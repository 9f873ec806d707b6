#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// What the conversion and the scaler share: their error texts, and rows laid
// out as pixman wants them.

// No conversion between the two formats.
extern const char *const unsupported_conversion;   // "unsupported hermes pixel format conversion"
// The pair cannot be stretched, the sizes are bad, or there is no memory.
extern const char *const conversion_failure;       // "hermes conversion failure"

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
