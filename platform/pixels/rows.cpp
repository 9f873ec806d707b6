#include "pixels/rows.h"

#include <cstring>
#include <new>

#include "platform/error.h"

const char *const unsupported_conversion = "unsupported hermes pixel format conversion";
const char *const conversion_failure = "hermes conversion failure";

AlignedRows::AlignedRows(int width, int height, int bytes)
{
    pitch = (width * bytes + 3) & ~3;
    words.reset(new (std::nothrow) uint32_t[static_cast<size_t>(pitch / 4) * height]);
    if (!words)
        throw Error(conversion_failure);
}

void copy_rows(const void *from, int from_pitch, void *to, int to_pitch, size_t row_bytes, int rows)
{
    const auto *in = static_cast<const uint8_t *>(from);
    auto *out = static_cast<uint8_t *>(to);
    if (static_cast<size_t>(from_pitch) == row_bytes && static_cast<size_t>(to_pitch) == row_bytes) {
        std::memmove(out, in, row_bytes * rows);
        return;
    }
    for (int y = 0; y < rows; y++)
        std::memmove(out + static_cast<size_t>(y) * to_pitch, in + static_cast<size_t>(y) * from_pitch, row_bytes);
}
