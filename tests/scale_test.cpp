#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "pixels/scale.h"
#include "platform/format.h"

namespace {

// One pixel of the demo's format into each display format, and the bytes
// it must become there (little-endian memory order).
struct PixelCase {
    const char *name;
    Format format;
    uint32_t source;
    std::vector<uint8_t> bytes;
};

void PrintTo(const PixelCase &c, std::ostream *out) { *out << c.name; }

class DisplayPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(DisplayPixel, ConvertsByTruncation)
{
    const PixelCase &c = GetParam();
    // A 3×1 picture makes the 16- and 24-bit rows unaligned (6 and 9 bytes).
    uint32_t source[3] = {c.source, 0x00000000, c.source};
    std::vector<uint8_t> out(3 * c.bytes.size() + 1, 0xee);
    scale_picture(source, 3, 1, 12, rgb32(), out.data(), 3, 1, static_cast<int>(3 * c.bytes.size()), c.format, 0,
                  0, 3, 1);
    size_t n = c.bytes.size();
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), c.bytes);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + n, out.begin() + 2 * n), std::vector<uint8_t>(n, 0));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 2 * n, out.begin() + 3 * n), c.bytes);
    EXPECT_EQ(out.back(), 0xee) << "wrote past the row";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DisplayPixel,
    ::testing::Values(
        // The top byte of the demo's pixel is no colour and must not leak.
        PixelCase{"bgr32", Format(32, 0xff, 0xff00, 0xff0000), 0xab123456, {0x12, 0x34, 0x56, 0x00}},
        PixelCase{"rgb24", Format(24, 0xff0000, 0xff00, 0xff), 0xab123456, {0x56, 0x34, 0x12}},
        // 0x12 0x34 0x56 -> r 00010 g 001101 b 01010
        PixelCase{"rgb565", Format(16, 0xf800, 0x7e0, 0x1f), 0x00123456, {0xaa, 0x11}},
        PixelCase{"rgb555", Format(16, 0x7c00, 0x3e0, 0x1f), 0x00123456, {0xca, 0x08}},
        PixelCase{"white565", Format(16, 0xf800, 0x7e0, 0x1f), 0x00ffffff, {0xff, 0xff}},
        PixelCase{"white555", Format(16, 0x7c00, 0x3e0, 0x1f), 0x00ffffff, {0xff, 0x7f}}),
    [](const ::testing::TestParamInfo<PixelCase> &info) { return std::string(info.param.name); });

// An upscale by N shows each source pixel as an N×N block, for every N the
// window offers, including those whose 1/N has no exact binary fraction.
// A 32-bit picture in the destination's own format is replicated row by
// row, four pixels a store; into another 32-bit format (the other channel
// order, a 10-bit screen's) it is converted through per-channel tables
// first; a 16-bit destination goes through pixman. Each must give the
// blocks, anywhere in a wider picture, for widths that leave a remainder
// after the four-pixel stores, and write nothing outside.
TEST(Scale, WholeNumberScalesGiveExactBlocks)
{
    struct Target {
        const char *name;
        Format format;
        uint32_t (*pixel)(uint32_t); // the demo's pixel as the destination has it
    };
    const Target targets[] = {
        {"replicated", rgb32(), [](uint32_t v) { return v; }},
        {"bgr32", Format(32, 0xff, 0xff00, 0xff0000, 0),
         [](uint32_t v) { return (v & 0xff) << 16 | (v & 0xff00) | (v >> 16 & 0xff); }},
        // 8 bits v on 10 are v << 2 | v >> 6: white stays white.
        {"2-10-10-10", Format(32, 0x3ff00000, 0xffc00, 0x3ff, 0),
         [](uint32_t v) {
             auto ten = [](uint32_t c) { return c << 2 | c >> 6; };
             return ten(v >> 16 & 0xff) << 20 | ten(v >> 8 & 0xff) << 10 | ten(v & 0xff);
         }},
        {"rgb565 through pixman", Format(16, 0xf800, 0x7e0, 0x1f, 0),
         [](uint32_t v) { return (v >> 8 & 0xf800) | (v >> 5 & 0x7e0) | (v >> 3 & 0x1f); }},
    };
    const uint32_t untouched = 0xeeeeeeee; // the same in every byte, whatever the pixel's size
    for (auto size : {std::pair<int, int>{320, 200}, {7, 3}})
        for (const Target &target : targets)
            for (int n = 1; n <= 7; n++) {
                const int width = size.first, height = size.second, w = width * n, h = height * n;
                const int x0 = 3, y0 = 2, stride = w + 5, rows = h + 3;
                const int bytes = target.format.bytes();
                std::vector<uint32_t> source(static_cast<size_t>(width) * height);
                for (size_t i = 0; i < source.size(); i++)
                    source[i] = static_cast<uint32_t>(i * 2654435761u) & 0xffffff;
                // Every value of every channel, in the bigger picture.
                for (size_t i = 0; i < 256 && i < source.size(); i++)
                    source[i] = static_cast<uint32_t>(i << 16 | (255 - i) << 8 | (i * 7 & 0xff));
                std::vector<uint32_t> out(static_cast<size_t>(stride) * rows, untouched);
                scale_picture(source.data(), width, height, width * 4, rgb32(), out.data(), stride, rows,
                              stride * bytes, target.format, x0, y0, w, h);
                long wrong = 0;
                for (int y = 0; y < rows; y++)
                    for (int x = 0; x < stride; x++) {
                        const auto *row = reinterpret_cast<const uint8_t *>(out.data()) +
                                          static_cast<size_t>(y) * stride * bytes;
                        uint32_t got = 0, want = bytes == 4 ? untouched : (untouched & 0xffff);
                        std::memcpy(&got, row + static_cast<size_t>(x) * bytes, static_cast<size_t>(bytes));
                        if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h)
                            want = target.pixel(source[static_cast<size_t>((y - y0) / n) * width + (x - x0) / n]);
                        wrong += got != want;
                    }
                EXPECT_EQ(wrong, 0) << width << "x" << height << " scale " << n << " " << target.name;
            }
}

// Only the rectangle is written: the rest of the destination is untouched.
TEST(Scale, DrawsIntoTheRectangleOnly)
{
    uint32_t source[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0x00ffffff};
    std::vector<uint16_t> out(8 * 6, 0x1234);
    scale_picture(source, 2, 2, 8, rgb32(), out.data(), 8, 6, 16, Format(16, 0xf800, 0x7e0, 0x1f), 3, 1, 4, 4);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            uint16_t want = 0x1234;
            if (x >= 3 && x < 7 && y >= 1 && y < 5) {
                const uint16_t colours[4] = {0xf800, 0x07e0, 0x001f, 0xffff};
                want = colours[(y - 1) / 2 * 2 + (x - 3) / 2];
            }
            EXPECT_EQ(out[y * 8 + x], want) << x << "," << y;
        }
}

TEST(Scale, RefusesWhatItCannotDo)
{
    uint32_t source[1] = {0};
    uint32_t out[4] = {};
    auto message = [&](const Format &to, int x, int y, int w, int h) -> std::string {
        try {
            scale_picture(source, 1, 1, 4, rgb32(), out, 2, 2, 8, to, x, y, w, h);
        } catch (const Error &error) {
            return error.message();
        }
        return "(no error)";
    };
    EXPECT_EQ(message(Format(8), 0, 0, 1, 1), "unsupported hermes pixel format conversion");
    EXPECT_EQ(message(Format(16, 0xf800, 0x1f, 0x7e0), 0, 0, 1, 1), "unsupported hermes pixel format conversion");
    EXPECT_EQ(message(rgb32(), 1, 1, 2, 2), "hermes conversion failure");
    EXPECT_EQ(message(rgb32(), -1, 0, 1, 1), "hermes conversion failure");
}

} // namespace
