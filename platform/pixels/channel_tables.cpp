#include "pixels/channel_tables.h"

#include <memory>

#include <pixman.h>

#include "pixels/pixman_format.h"

namespace {

// The shift of an 8-bit channel mask, or -1 for any other mask.
int byte_shift(uint32_t mask)
{
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == 0xffu << shift)
            return shift;
    return -1;
}

// Rows of 256 source pixels through pixman: one channel at a time taking
// every value (rows 0 to 2, red, green, blue), then grey and a mixture,
// which the tables must give as well.
bool learn(const Format &from, const Format &to, ChannelTables &tables)
{
    constexpr int rows = 5;
    uint32_t source[rows][256], result[rows][256];
    for (uint32_t v = 0; v < 256; v++) {
        uint32_t r = v << tables.red_shift, g = v << tables.green_shift, b = v << tables.blue_shift;
        source[0][v] = r;
        source[1][v] = g;
        source[2][v] = b;
        source[3][v] = r | g | b;
        source[4][v] = ((v * 97 + 13) & 0xff) << tables.red_shift | ((255 - v) << tables.green_shift) |
                       ((v * 45 + 200) & 0xff) << tables.blue_shift;
    }
    pixman_image_t *in = pixman_image_create_bits(pixman_code_of(from), 256, rows, &source[0][0], 256 * 4);
    pixman_image_t *out = pixman_image_create_bits(pixman_code_of(to), 256, rows, &result[0][0], 256 * 4);
    if (in && out)
        pixman_image_composite32(PIXMAN_OP_SRC, in, nullptr, out, 0, 0, 0, 0, 0, 0, 256, rows);
    if (in)
        pixman_image_unref(in);
    if (out)
        pixman_image_unref(out);
    if (!in || !out)
        return false;
    for (int v = 0; v < 256; v++) {
        tables.red[v] = result[0][v];
        tables.green[v] = result[1][v];
        tables.blue[v] = result[2][v];
    }
    uint32_t check[256];
    for (int row = 3; row < rows; row++) {
        convert_row(tables, source[row], 256, check);
        for (int v = 0; v < 256; v++)
            if (check[v] != result[row][v])
                return false;
    }
    return true;
}

struct Learned {
    Format from, to;
    std::unique_ptr<ChannelTables> tables; // null where the pair has none
};

} // namespace

const ChannelTables *channel_tables(const Format &from, const Format &to)
{
    // The window converts between one pair for the whole run.
    thread_local Learned last;
    if (last.from == from && last.to == to && last.from.bits() != 0)
        return last.tables.get();
    last.from = from;
    last.to = to;
    last.tables.reset();
    if (from.bits() != 32 || to.bits() != 32 || !from.direct() || !to.direct() || from.a() != 0 ||
        !pixman_code_of(from) || !pixman_code_of(to))
        return nullptr;
    auto tables = std::make_unique<ChannelTables>();
    tables->red_shift = byte_shift(from.r());
    tables->green_shift = byte_shift(from.g());
    tables->blue_shift = byte_shift(from.b());
    if (tables->red_shift < 0 || tables->green_shift < 0 || tables->blue_shift < 0 || !learn(from, to, *tables))
        return nullptr;
    last.tables = std::move(tables);
    return last.tables.get();
}
