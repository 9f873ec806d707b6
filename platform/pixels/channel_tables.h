#pragma once

#include <cstdint>

#include "platform/format.h"

// A 32-bit picture with 8-bit channels into another 32-bit format, a table
// look-up per channel: what a 10-bit screen (2-10-10-10) or a screen of the
// other channel order needs of the demo's pixels every frame, which pixman
// does only through its generic path, many times slower. The tables are
// learned from pixman itself, so the pixels are the ones pixman gives.
struct ChannelTables {
    int red_shift, green_shift, blue_shift;   // where each 8-bit channel lies in a source pixel
    uint32_t red[256], green[256], blue[256]; // each channel's value as a destination pixel
};

// The tables for `from` into `to`, made on the first call for the pair and
// kept; null when the pair is not two 32-bit formats, `from` has other than
// 8-bit channels, or pixman's result is not the sum of its channels' (then
// the caller goes through pixman itself).
const ChannelTables *channel_tables(const Format &from, const Format &to);

// One row of `width` pixels through the tables.
inline void convert_row(const ChannelTables &tables, const uint32_t *in, int width, uint32_t *__restrict out)
{
    // Held apart from the rows: a store to `out` could otherwise be the
    // tables changing, and each pixel would read them all again.
    const int r = tables.red_shift, g = tables.green_shift, b = tables.blue_shift;
    const uint32_t *__restrict red = tables.red, *__restrict green = tables.green, *__restrict blue = tables.blue;
    for (int x = 0; x < width; x++) {
        const uint32_t pixel = in[x];
        out[x] = red[pixel >> r & 0xff] | green[pixel >> g & 0xff] | blue[pixel >> b & 0xff];
    }
}
