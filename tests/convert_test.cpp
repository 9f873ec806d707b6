/*
 * Checks picture conversion and the setting of padding bits against results worked out separately
 * in the tests. Source buffers are filled with patterns that identify each pixel or byte, so a
 * wrong index, channel order or pitch shows up as a wrong value. Destinations are often prefilled
 * with a marker, which reveals writes into padding or beyond the picture. Refused conversions are
 * checked through the text of the Error they throw, together with a destination that must be
 * unchanged.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels/convert.h"
#include "pixels/rows.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/palette.h"

namespace {

// The arguments are the bits per pixel, then the red, green, blue and alpha masks. The masks apply
// to the pixel as a little-endian number, so rgb24 is stored blue byte first.
const Format rgb24(24, 0xff0000, 0xff00, 0xff, 0);
const Format argb32(32, 0xff0000, 0xff00, 0xff, 0xff000000);
const Format bgr32(32, 0xff, 0xff00, 0xff0000, 0);
const Format rgb565(16, 0xf800, 0x07e0, 0x001f, 0);
const Format rgb555(16, 0x7c00, 0x03e0, 0x001f, 0);
const Format indexed(8);

std::string failure_of(const std::vector<uint8_t> &source, int source_width, int source_height, int source_pitch,
                       const Format &source_format, std::vector<uint8_t> &destination, int width, int height,
                       int pitch, const Format &destination_format)
{
    // Turns the outcome into text, so that a success and a refusal can both be checked by one
    // string comparison. The caller must size the destination for the requested height and pitch.
    try {
        convert_picture(source.data(), source_width, source_height, source_pitch, source_format, Palette(),
                        destination.data(), width, height, pitch, destination_format);
    } catch (const Error &error) {
        return error.message();
    }
    return "(no error)";
}

// The source index that the stretching rule gives, written from the rule
// itself: step = (source << 16) / destination, index = (i × step) >> 16.
int rule(int i, int source, int destination)
{
    // For 2 pixels onto 6, step = 131072 / 6 = 21845. Index 3 gives 65535 >> 16 = 0 and index 4
    // gives 87380 >> 16 = 1. Rounding the step down also keeps the result below source for every i
    // below destination.
    uint64_t step = (uint64_t(source) << 16) / uint64_t(destination);
    return static_cast<int>((uint64_t(i) * step) >> 16);
}

} // namespace

// Every source size 1-400 onto the sizes the demo's surfaces have, along
// each axis, in each format pair that may stretch.
TEST(Convert, StretchFollowsTheRuleExactly)
{
    // A grey ramp: entry 5 is 0x050505, so an expanded pixel reveals the palette index it came
    // from.
    std::vector<uint32_t> palette_words(256);
    for (int i = 0; i < 256; i++)
        palette_words[i] = 0x010101u * static_cast<uint32_t>(i);
    Palette palette(palette_words.data());

    for (int destination : {128, 150, 200, 320}) {
        for (int source = 1; source <= 400; source++) {
            // A row whose pixels tell their own column, and a column likewise.
            std::vector<uint32_t> line(source);
            std::vector<uint8_t> indices(source);
            for (int i = 0; i < source; i++) {
                // The extra 0x00010000 makes even column 0 differ from the zeros the destinations
                // start with, so a pixel never written fails too. Columns reach 399 at most and
                // stay clear of that bit.
                line[i] = 0x00010000u + static_cast<uint32_t>(i);
                // Indices wrap after 255, so column 256 is stored as 0. That is why the palette
                // check below masks the expected column with 0xff; the 32-bit checks tell such
                // columns apart.
                indices[i] = static_cast<uint8_t>(i);
            }
            std::vector<uint32_t> row(destination), column(destination), expanded(destination);
            convert_picture(line.data(), source, 1, source * 4, rgb32(), Palette(), row.data(), destination, 1,
                            destination * 4, rgb32());
            // The same buffer read as a picture one pixel wide: with a pitch of 4 bytes each word
            // becomes a row, which exercises the vertical stretch with the same expected indices.
            convert_picture(line.data(), 1, source, 4, rgb32(), Palette(), column.data(), 1, destination, 4,
                            rgb32());
            convert_picture(indices.data(), source, 1, source, indexed, palette, expanded.data(), destination, 1,
                            destination * 4, rgb32());
            for (int i = 0; i < destination; i++) {
                int expected = rule(i, source, destination);
                ASSERT_EQ(row[i], 0x00010000u + expected) << source << " onto " << destination << " at " << i;
                ASSERT_EQ(column[i], 0x00010000u + expected) << source << " onto " << destination << " at " << i;
                ASSERT_EQ(expanded[i], 0x010101u * static_cast<uint32_t>(expected & 0xff))
                    << source << " onto " << destination << " at " << i;
            }
        }
    }
}

TEST(Convert, StretchIntoDisplayFormats)
{
    // A 2 × 2 picture twice as large, into 16- and 32-bit formats.
    std::vector<uint32_t> source = {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0x00ffffffu};
    std::vector<uint16_t> wide(4 * 4);
    convert_picture(source.data(), 2, 2, 8, rgb32(), Palette(), wide.data(), 4, 4, 8, rgb565);
    // The four source pixels in 5-6-5 form, in row order. Halving both coordinates finds the
    // source pixel: x = 3, y = 2 gives 1 × 2 + 1 = 3, the white one.
    const uint16_t colours[] = {0xf800, 0x07e0, 0x001f, 0xffff};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            ASSERT_EQ(wide[y * 4 + x], colours[(y / 2) * 2 + x / 2]) << x << "," << y;

    std::vector<uint32_t> swapped(4 * 4);
    convert_picture(source.data(), 2, 2, 8, rgb32(), Palette(), swapped.data(), 4, 4, 16, bgr32);
    const uint32_t swapped_colours[] = {0x0000ffu, 0x00ff00u, 0xff0000u, 0xffffffu};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            ASSERT_EQ(swapped[y * 4 + x], swapped_colours[(y / 2) * 2 + x / 2]) << x << "," << y;

    // Three times as large: the step 0x5555 falls just short of a third, so
    // by the rule the first column is drawn four times and the last twice.
    std::vector<uint16_t> tripled(6);
    // A height of 1 uses only the top row of the source, red then green.
    convert_picture(source.data(), 2, 1, 8, rgb32(), Palette(), tripled.data(), 6, 1, 12, rgb565);
    EXPECT_EQ(tripled, (std::vector<uint16_t>{0xf800, 0xf800, 0xf800, 0xf800, 0x07e0, 0x07e0}));
}

TEST(Convert, ConvertsBetweenFormats)
{
    // Three pixels in 0xAARRGGBB, then the same pixels in every other format.
    const std::vector<uint32_t> words = {0x80ff8000u, 0x00123456u, 0xff0000ffu};
    const struct {
        const char *name;
        Format format;
        std::vector<uint8_t> bytes; // the three pixels as stored
    } formats[] = {
        {"0x00RRGGBB", rgb32(), {0x00, 0x80, 0xff, 0x00, 0x56, 0x34, 0x12, 0x00, 0xff, 0x00, 0x00, 0x00}},
        {"0x00BBGGRR", bgr32, {0xff, 0x80, 0x00, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00, 0xff, 0x00}},
        {"r8g8b8", rgb24, {0x00, 0x80, 0xff, 0x56, 0x34, 0x12, 0xff, 0x00, 0x00}},
        {"r5g6b5", rgb565, {0x00, 0xfc, 0xaa, 0x11, 0x1f, 0x00}},
        {"x1r5g5b5", rgb555, {0x00, 0x7e, 0xca, 0x08, 0x1f, 0x00}},
    };
    // From 0xAARRGGBB into each: channels kept, unused bits 0.
    for (const auto &to : formats) {
        SCOPED_TRACE(to.name);
        // One byte more than the picture needs, as a guard that must keep its 0xee.
        std::vector<uint8_t> out(to.bytes.size() + 1, 0xee);
        convert_picture(words.data(), 3, 1, 12, argb32, Palette(), out.data(), 3, 1,
                        static_cast<int>(to.bytes.size()), to.format);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), to.bytes);
        EXPECT_EQ(out.back(), 0xee) << "nothing written past the picture";
    }
    // From each 8-bit-per-channel format into 0x00RRGGBB: the colour, top byte 0.
    for (int i = 0; i < 3; i++) {
        const auto &from = formats[i];
        SCOPED_TRACE(from.name);
        // The prefill makes a top byte of 0 proof that the conversion wrote it.
        std::vector<uint32_t> out(3, 0xeeeeeeeeu);
        convert_picture(from.bytes.data(), 3, 1, static_cast<int>(from.bytes.size()), from.format, Palette(),
                        out.data(), 3, 1, 12, rgb32());
        EXPECT_EQ(out, (std::vector<uint32_t>{0x00ff8000u, 0x00123456u, 0x000000ffu}));
    }
    // 16-bit into 32-bit widens each channel to 8 bits.
    std::vector<uint16_t> sixteen = {0xf800, 0x07e0, 0xffff};
    std::vector<uint32_t> out(3);
    convert_picture(sixteen.data(), 3, 1, 6, rgb565, Palette(), out.data(), 3, 1, 12, rgb32());
    EXPECT_EQ(out, (std::vector<uint32_t>{0x00ff0000u, 0x0000ff00u, 0x00ffffffu}));
}

TEST(Convert, EqualFormatsCopyEveryBit)
{
    // The top bytes are non-zero although this format uses none of those bits: between equal
    // formats they are kept, not cleared as in a conversion from argb32.
    const std::vector<uint32_t> words = {0xff123456u, 0x01abcdefu, 0x80000000u, 0x7fffffffu};
    std::vector<uint32_t> out(4);
    convert_picture(words.data(), 2, 2, 8, rgb32(), Palette(), out.data(), 2, 2, 8, rgb32());
    EXPECT_EQ(out, words);
}

TEST(Convert, OddPitchesAndWidths)
{
    // 24-bit rows of 5 pixels (15 bytes) with 2 bytes of padding, into a
    // destination whose rows are padded too; the padding stays as it was.
    const int width = 5, height = 3, source_pitch = 17, pitch = 23;
    // The 0xaa in the source padding would surface as a wrong colour if a row were read at the
    // wrong pitch. Every picture byte gets its own value, from 0 up to 2 × 50 + 4 × 10 + 2 = 142.
    std::vector<uint8_t> source(source_pitch * height, 0xaa);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                source[y * source_pitch + x * 3 + c] = static_cast<uint8_t>(y * 50 + x * 10 + c);
    std::vector<uint8_t> out(pitch * height, 0x77);
    convert_picture(source.data(), width, height, source_pitch, rgb24, Palette(), out.data(), width, height,
                    pitch, rgb565);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint8_t *in = &source[y * source_pitch + x * 3];
            // Byte 2 is red and byte 0 blue. The last pixel holds 140, 141, 142 and gives 17 << 11
            // | 35 << 5 | 17 = 0x8c71.
            uint16_t expected = static_cast<uint16_t>((in[2] >> 3) << 11 | (in[1] >> 2) << 5 | in[0] >> 3);
            // Put together from single bytes, low one first, because the odd pitch places some
            // pixels at odd addresses.
            uint16_t got = static_cast<uint16_t>(out[y * pitch + x * 2] | out[y * pitch + x * 2 + 1] << 8);
            ASSERT_EQ(got, expected) << x << "," << y;
        }
        for (int x = width * 2; x < pitch; x++)
            ASSERT_EQ(out[y * pitch + x], 0x77) << "padding at " << x << "," << y;
    }

    // The same rows widened into 0x00RRGGBB words at an odd place and pitch.
    const int wide_pitch = 23;
    // The leading byte shifts the picture off a word boundary and guards the space before it. Each
    // row has 20 bytes of pixels and 3 of padding.
    std::vector<uint8_t> wide(1 + wide_pitch * height, 0x77);
    convert_picture(source.data(), width, height, source_pitch, rgb24, Palette(), wide.data() + 1, width, height,
                    wide_pitch, rgb32());
    EXPECT_EQ(wide[0], 0x77) << "nothing written before the picture";
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 4; c++)
                ASSERT_EQ(wide[1 + y * wide_pitch + x * 4 + c], c < 3 ? source[y * source_pitch + x * 3 + c] : 0)
                    << x << "," << y << " byte " << c;
        for (int x = width * 4; x < wide_pitch && 1 + y * wide_pitch + x < static_cast<int>(wide.size()); x++)
            ASSERT_EQ(wide[1 + y * wide_pitch + x], 0x77) << "padding at " << x << "," << y;
    }
}

TEST(Convert, RefusalsLeaveTheDestinationAlone)
{
    // Large enough for the biggest source in the table, 64 × 64 at up to 4 bytes a pixel.
    std::vector<uint8_t> source(64 * 64 * 4, 0x42);
    const struct {
        const char *name;
        Format from;
        int source_width, source_height;
        Format to;
        int width, height;
        const char *message;
    } cases[] = {
        {"24-bit stretched", rgb24, 64, 64, rgb32(), 128, 128, "hermes conversion failure"},
        {"24-bit shrunk", rgb24, 64, 64, rgb565, 32, 32, "hermes conversion failure"},
        {"into indexed", rgb32(), 4, 4, indexed, 4, 4, "unsupported hermes pixel format conversion"},
        {"odd masks", Format(32, 0xff, 0xff0000, 0xff00, 0), 4, 4, rgb32(), 4, 4,
         "unsupported hermes pixel format conversion"},
        {"odd destination", rgb32(), 4, 4, Format(16, 0x3f, 0x7c0, 0xf800, 0), 4, 4,
         "unsupported hermes pixel format conversion"},
        {"zero source", rgb32(), 0, 4, rgb32(), 4, 4, "hermes conversion failure"},
        {"zero destination", rgb32(), 4, 4, rgb32(), 4, 0, "hermes conversion failure"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> destination(128 * 128 * 4);
        // Since 7 is odd, any 256 consecutive bytes take all 256 values, so a fill with a constant
        // cannot go unnoticed.
        for (size_t i = 0; i < destination.size(); i++)
            destination[i] = static_cast<uint8_t>(i * 7);
        std::vector<uint8_t> before = destination;
        EXPECT_EQ(failure_of(source, test.source_width, test.source_height, test.source_width * test.from.bytes(),
                             test.from, destination, test.width, test.height, test.width * test.to.bytes(),
                             test.to),
                  test.message);
        EXPECT_EQ(destination, before);
    }
    // The same 24-bit picture at its own size converts, and stretches in its own format.
    std::vector<uint8_t> out(128 * 128 * 4);
    // These two show that the 24-bit refusals above depend on scaling and changing format
    // together, as either one alone succeeds. The pitches are 64 × 3 = 192, 64 × 4 = 256 and 128 ×
    // 3 = 384.
    EXPECT_EQ(failure_of(source, 64, 64, 192, rgb24, out, 64, 64, 256, rgb32()), "(no error)");
    EXPECT_EQ(failure_of(source, 64, 64, 192, rgb24, out, 128, 128, 384, rgb24), "(no error)");
}

// The padding bits an output asks for, set on the way in or in place: every
// width around the sixteen-pixel steps, rows starting off a word boundary,
// and nothing touched past a row's last pixel or between rows.
TEST(PixelBits, SetInEveryPixelAndNowhereElse)
{
    const uint32_t bits = 0xff000000u;
    for (int width : {1, 2, 3, 15, 16, 17, 31, 32, 33, 47, 320})
        for (int offset : {0, 1, 4, 7}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", offset " + std::to_string(offset));
            // The 5 spare bytes leave a gap after each row and, being odd, give successive rows
            // different alignments.
            const int height = 3, pitch = width * 4 + 5;
            std::vector<uint8_t> source(static_cast<size_t>(pitch) * height + offset);
            for (size_t i = 0; i < source.size(); i++)
                source[i] = static_cast<uint8_t>(i * 37 + 11);
            for (bool in_place : {false, true}) {
                std::vector<uint8_t> out(source.size(), 0x5a);
                if (in_place) {
                    out = source;
                    set_pixel_bits(out.data() + offset, pitch, width, height, bits);
                } else {
                    copy_pixels_setting(source.data() + offset, pitch, out.data() + offset, pitch, width, height,
                                        bits);
                }
                for (size_t i = 0; i < out.size(); i++) {
                    // Wraps to a huge number for bytes before the offset; the first half of the
                    // condition below rejects those before the value counts.
                    const size_t at = i - offset;
                    const bool pixel =
                        i >= static_cast<size_t>(offset) && at % pitch < static_cast<size_t>(width) * 4;
                    const uint8_t outside = in_place ? source[i] : 0x5a;
                    // The bits fill the top byte, which is stored last of the four. With width 1
                    // and offset 1, byte 4 is at = 3 and must be 0xff, while byte 5 is at = 4, in
                    // the gap, and must be untouched.
                    const uint8_t wanted = !pixel ? outside : at % pitch % 4 == 3 ? 0xff : source[i];
                    ASSERT_EQ(out[i], wanted) << "byte " << i << (in_place ? " in place" : " copied");
                }
            }
        }
}
