#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "pixels/scale.h"
#include "support.h"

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
    pixman_blit(source, 3, 1, 12, demo_format(), out.data(), 3, 1, static_cast<int>(3 * c.bytes.size()),
                c.format, 0, 0, 3, 1);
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
TEST(PixmanBlit, IntegerScaleGivesExactBlocks)
{
    const int width = 320, height = 200;
    std::vector<uint32_t> source(width * height);
    for (int i = 0; i < width * height; i++)
        source[i] = static_cast<uint32_t>(i * 2654435761u) & 0xffffff;
    for (int n : {2, 3, 5, 7}) {
        int w = width * n, h = height * n;
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        pixman_blit(source.data(), width, height, width * 4, demo_format(), out.data(), w, h, w * 4,
                    demo_format(), 0, 0, w, h);
        long wrong = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                wrong += out[static_cast<size_t>(y) * w + x] != source[(y / n) * width + x / n];
        EXPECT_EQ(wrong, 0) << "scale " << n;
    }
}

// Only the rectangle is written: the rest of the destination is untouched.
TEST(PixmanBlit, DrawsIntoTheRectangleOnly)
{
    uint32_t source[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0x00ffffff};
    std::vector<uint16_t> out(8 * 6, 0x1234);
    pixman_blit(source, 2, 2, 8, demo_format(), out.data(), 8, 6, 16, Format(16, 0xf800, 0x7e0, 0x1f),
                3, 1, 4, 4);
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

TEST(PixmanBlit, RefusesWhatItCannotDo)
{
    uint32_t source[1] = {0};
    uint32_t out[4] = {};
    auto message = [&](const Format &to, int x, int y, int w, int h) -> std::string {
        try {
            pixman_blit(source, 1, 1, 4, demo_format(), out, 2, 2, 8, to, x, y, w, h);
        } catch (const Error &error) {
            return error.message();
        }
        return "(no error)";
    };
    EXPECT_EQ(message(Format(8), 0, 0, 1, 1), "unsupported hermes pixel format conversion");
    EXPECT_EQ(message(Format(16, 0xf800, 0x1f, 0x7e0), 0, 0, 1, 1), "unsupported hermes pixel format conversion");
    EXPECT_EQ(message(demo_format(), 1, 1, 2, 2), "hermes conversion failure");
    EXPECT_EQ(message(demo_format(), -1, 0, 1, 1), "hermes conversion failure");
}

} // namespace
