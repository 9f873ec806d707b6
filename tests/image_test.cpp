/*
 * Writes PNG files into a temporary folder, loads them with loadpng into a Surface or straight
 * into an Image, and compares pixels, palette or error message with what the file should give. The
 * expected pixels come from expected_words on the same PngPicture that was written, or from
 * numbers worked out by hand. Surfaces are read back through words_of, and failure_of turns a
 * thrown Error into a string that can be compared. Tests that must tell a write from old contents
 * run fill_with_pattern before the load, since a new surface is black and could hide a missing
 * write.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/format.h"
#include "graph.h"
#include "platform/image.h"
#include "png_corpus.h"
#include "support.h"

namespace {

class ImageTest : public ::testing::Test {
protected:
    // Must stay above dir: members are initialised in the order they are declared, and dir copies
    // temp.path.
    TempDir temp{"dorbo3-image-"};
    std::string dir = temp.path;
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

// Reads the surface as width × height 32-bit words with no gap between rows, so it suits rgb32()
// surfaces and not the 8- and 16-bit ones further down. The words are copied out before the
// unlock, as the pointer belongs to the lock.
std::vector<uint32_t> words_of(Surface &surface)
{
    const auto *words = static_cast<const uint32_t *>(surface.lock());
    std::vector<uint32_t> out(words, words + surface.width() * surface.height());
    surface.unlock();
    return out;
}

// Gives neighbouring pixels different words under a top byte of 0x5a. The product wraps at 32 bits
// and its remainder stays below 0xffffff, so the sum never carries into that byte: pixel 0 is
// 0x5a000000, pixel 1 is 0x5a377a4f. RGB and indexed pictures load with a top byte of 0, so a
// pixel the loader skipped stands out.
void fill_with_pattern(Surface &surface)
{
    auto *words = static_cast<uint32_t *>(surface.lock());
    for (int i = 0; i < surface.width() * surface.height(); i++)
        words[i] = 0x5a000000u + static_cast<uint32_t>(i) * 2654435761u % 0xffffffu;
    surface.unlock();
}

// The caller passes the surface in so that it can look at the contents after the failure. A load
// that succeeds gives "(no error)", which matches none of the expected messages. Exceptions of
// other types are not caught here and fail the test.
std::string failure_of(const std::string &file, Surface &surface)
{
    try {
        loadpng(file.c_str(), surface, rgb32());
    } catch (const Error &error) {
        return error.message();
    }
    return "(no error)";
}

struct Kind {
    const char *name;
    int color_type, bit_depth;
    bool interlace;
    int width, height;
};

// Most widths leave a row of packed samples ending inside a byte: 11 pixels of 1 bit take 2 bytes
// with 5 bits spare, 17 of 4 bits take 9 bytes with 4 spare. The small interlaced sizes leave
// passes empty: at 3 columns the second pass, which starts at column 4, has no pixel, and at 1 × 1
// just the first pass has one.
const Kind kinds[] = {
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, 5, 3},
    {"rgb8_interlaced", PNG_COLOR_TYPE_RGB, 8, true, 13, 11},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, 7, 4},
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 6, 5},
    {"rgba8_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 9, 9},
    {"rgba16_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 3, 10},
    {"index1", PNG_COLOR_TYPE_PALETTE, 1, false, 11, 3},
    {"index2", PNG_COLOR_TYPE_PALETTE, 2, false, 9, 2},
    {"index4", PNG_COLOR_TYPE_PALETTE, 4, true, 17, 9},
    {"index8", PNG_COLOR_TYPE_PALETTE, 8, false, 31, 7},
    {"index8_interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, 8, 8},
    {"one_pixel", PNG_COLOR_TYPE_RGB, 8, true, 1, 1},
};

} // namespace

TEST_F(ImageTest, EveryKindLoadsIntoTheDemoFormat)
{
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        PngPicture picture = picture_of(kind.color_type, kind.bit_depth, kind.interlace, kind.width, kind.height);
        std::string file = path(std::string(kind.name) + ".png");
        write_png(file, picture);

        Surface surface(kind.width, kind.height, rgb32());
        // Old contents make this load differ from the one into the fresh surface below, so both
        // ways into a surface are checked against the same words.
        fill_with_pattern(surface);
        loadpng(file.c_str(), surface, rgb32());
        EXPECT_EQ(words_of(surface), expected_words(picture));
        // A new surface takes a truecolour picture straight from the decoder.
        Surface fresh(kind.width, kind.height, rgb32());
        loadpng(file.c_str(), fresh, rgb32());
        EXPECT_EQ(words_of(fresh), expected_words(picture)) << "into a new surface";
        if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
            Image image(file.c_str());
            // Compares all 256 entries of 4 bytes, so the entries beyond the picture's own colours
            // must agree too.
            EXPECT_EQ(std::memcmp(surface.palette().data(), image.palette().data(), 256 * 4), 0)
                << "the surface's palette becomes the image's";
        }
    }
}

// Checks the decoded Image itself, before any conversion to a surface: its format, pitch, byte
// order and palette.
TEST_F(ImageTest, ImageHoldsTheTablesPixelFormats)
{
    std::string rgb = path("rgb.png"), rgba = path("rgba.png"), indexed = path("indexed.png");
    write_png(rgb, 2, 1, PNG_COLOR_TYPE_RGB, 8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    write_png(rgba, 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0x11, 0x22, 0x33, 0x80});
    write_png(indexed, 3, 1, PNG_COLOR_TYPE_PALETTE, 2, {2, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9});

    Image truecolour(rgb.c_str());
    EXPECT_EQ(truecolour.format(), Format(24, 0xff0000, 0xff00, 0xff, 0));
    // Two pixels of 3 bytes; the row is not padded to a multiple of 4, which would give 8.
    EXPECT_EQ(truecolour.pitch(), 6);
    EXPECT_FALSE(truecolour.indexed());
    const unsigned char bgr[] = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44};
    EXPECT_EQ(std::memcmp(truecolour.pixels(), bgr, sizeof bgr), 0) << "blue, green, red in memory";

    Image alpha(rgba.c_str());
    // The alpha mask is 0 although the fourth byte is kept in memory, as the 0x80 below shows.
    // Code that asks the format for alpha finds none.
    EXPECT_EQ(alpha.format(), Format(32, 0xff0000, 0xff00, 0xff, 0));
    const unsigned char bgra[] = {0x33, 0x22, 0x11, 0x80};
    EXPECT_EQ(std::memcmp(alpha.pixels(), bgra, sizeof bgra), 0);

    Image palette(indexed.c_str());
    EXPECT_EQ(palette.format(), Format(8));
    EXPECT_TRUE(palette.indexed());
    EXPECT_EQ(palette.width(), 3);
    EXPECT_EQ(palette.pitch(), 3);
    const unsigned char indices[] = {2, 0, 1};
    EXPECT_EQ(std::memcmp(palette.pixels(), indices, sizeof indices), 0) << "2-bit indices unpacked to bytes";
    // Palette entries are packed as 0xRRGGBB with a top byte of 0, so the first colour 1, 2, 3
    // becomes 0x010203.
    EXPECT_EQ(palette.palette().data()[0], 0x010203u);
    EXPECT_EQ(palette.palette().data()[2], 0x070809u);
}

TEST_F(ImageTest, ShortPaletteLeavesTheRestZero)
{
    std::string file = path("short.png");
    // Three colours; indices 3 and 200 point past them.
    write_png(file, 4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 2, 3, 200}, {10, 20, 30, 40, 50, 60, 70, 80, 90});
    Image image(file.c_str());
    for (int i = 3; i < 256; i++)
        ASSERT_EQ(image.palette().data()[i], 0u) << i;

    Surface surface(4, 1, rgb32());
    // Without the pattern, the two black pixels expected below could be words that were never
    // written.
    fill_with_pattern(surface);
    loadpng(file.c_str(), surface, rgb32());
    // Index 0 is 10, 20, 30, or 0x0a141e; index 2 is 70, 80, 90, or 0x46505a. Indices 3 and 200
    // find zeroed entries and come out black.
    EXPECT_EQ(words_of(surface), (std::vector<uint32_t>{0x0a141eu, 0x46505au, 0, 0}));
}

// The file stores red, green, blue, alpha and the word holds alpha on top, so 1, 2, 3, 255 becomes
// 0xff010203. The second pixel has alpha 0 and still keeps its colour 4, 5, 6: the samples are
// neither blended nor multiplied by alpha.
TEST_F(ImageTest, AlphaKeepsItsTopByte)
{
    std::string file = path("alpha.png");
    write_png(file, 3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128});
    Surface surface(3, 1, rgb32());
    loadpng(file.c_str(), surface, rgb32());
    EXPECT_EQ(words_of(surface), (std::vector<uint32_t>{0xff010203u, 0x00040506u, 0x80070809u}));
}

// Stretching takes the nearest source pixel at or before a 16.16 fixed-point position that starts
// at 0 and grows by (source << 16) / target. Nothing is averaged or centred, so going from 3
// columns to 2 leaves the last source column out.
TEST_F(ImageTest, SizesThatDifferAreStretchedByTheRule)
{
    // 2 onto 3 columns: step 0xaaaa, columns 0, 0, 1; 3 onto 2: step 0x18000, columns 0, 1.
    std::string up = path("up.png"), down = path("down.png");
    write_png(up, 2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 1, 1, 0, 2, 2, 2, 0});
    write_png(down, 3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {1, 1, 1, 2, 2, 2, 3, 3, 3});
    Surface wide(3, 1, rgb32()), narrow(2, 1, rgb32());
    loadpng(up.c_str(), wide, rgb32());
    loadpng(down.c_str(), narrow, rgb32());
    EXPECT_EQ(words_of(wide), (std::vector<uint32_t>{0x010101u, 0x010101u, 0x020202u}));
    EXPECT_EQ(words_of(narrow), (std::vector<uint32_t>{0x010101u, 0x020202u}));

    // 64 × 64 with alpha onto 128 × 128: every source pixel covers 2 × 2.
    std::string big = path("big.png");
    PngPicture picture = picture_of(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 64, 64);
    write_png(big, picture);
    std::vector<uint32_t> source = expected_words(picture);
    Surface surface(128, 128, rgb32());
    loadpng(big.c_str(), surface, rgb32());
    std::vector<uint32_t> words = words_of(surface);
    // The step is 0x8000, half a source pixel, so the shift down by 16 equals a division by 2.
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            ASSERT_EQ(words[y * 128 + x], source[(y / 2) * 64 + x / 2]) << x << "," << y;

    // An indexed 200 × 150 picture onto 128 × 128 and 320 × 200.
    std::string odd = path("odd.png");
    PngPicture indexed = picture_of(PNG_COLOR_TYPE_PALETTE, 8, true, 200, 150);
    write_png(odd, indexed);
    source = expected_words(indexed);
    for (int side : {128, 320}) {
        Surface target(side, 200, rgb32());
        loadpng(odd.c_str(), target, rgb32());
        words = words_of(target);
        // Both steps are cut down to whole 1/65536ths, so a position can't run past the source.
        // For 128 columns xstep is 102400, or 1.5625, and column 127 reads source column 198; for
        // 320 it is 40960, or 0.625, and column 319 reads 199. ystep is 49152, or 0.75, so row 199
        // reads row 149.
        uint32_t xstep = (200u << 16) / side, ystep = (150u << 16) / 200;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < side; x++)
                ASSERT_EQ(words[y * side + x], source[((y * ystep) >> 16) * 200 + ((x * xstep) >> 16)])
                    << side << ": " << x << "," << y;
    }
}

TEST_F(ImageTest, FailuresLeaveTheSurfaceAlone)
{
    std::string text = path("text.png"), short_file = path("short.png"), empty = path("empty.png");
    std::string grey = path("grey.png"), grey_alpha = path("grey_alpha.png"), grey16 = path("grey16.png");
    std::string small = path("small.png"), huge = path("huge.png"), wide = path("wide.png");
    std::string large = path("large.png");
    write_file(text, "this is not a picture, only text with a .png name\n");
    // Half of the 8-byte PNG signature: a right beginning that ends too early is an unsupported
    // format, not a damaged PNG.
    write_file(short_file, std::string("\x89PNG", 4));
    write_file(empty, "");
    write_png(grey, 2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4});
    write_png(grey_alpha, 1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {1, 2});
    // One bit per pixel, so greyscale is refused at a low depth as well as at 8 bits and with
    // alpha.
    write_png(grey16, 1, 1, PNG_COLOR_TYPE_GRAY, 1, {1});
    // A sound file that fails for its size: 24-bit RGB is not stretched to the 128 × 128 surface,
    // while RGBA and indexed pictures of other sizes are, as the stretching test shows.
    write_png(small, 64, 64, PNG_COLOR_TYPE_RGB, 8, samples_for(64, 64, 3, 8));
    // No pixel data at all: the size is refused before any is wanted.
    const std::string no_data = png_chunk("IDAT", "") + png_chunk("IEND", "");
    // Each header breaks the limits in its own way. The first is too long on both sides. The
    // second is one column too wide but needs little memory, so the side limit alone must catch
    // it. The third has permitted sides, but 16384 × 16384 × 4 bytes is 1 GiB, over the 256 MiB
    // limit.
    write_file(huge, png_header(1000000, 1000000, 8, PNG_COLOR_TYPE_RGB) + no_data);
    write_file(wide, png_header(16385, 1, 8, PNG_COLOR_TYPE_PALETTE) + png_chunk("PLTE", "abc") + no_data);
    write_file(large, png_header(16384, 16384, 8, PNG_COLOR_TYPE_RGB_ALPHA) + no_data);

    const std::string too_large = "Titan error - Picture too large (at most 16384 x 16384 pixels and 256 MiB)";
    const struct {
        std::string file, message;
    } cases[] = {
        {path("missing.png"), "Titan error - File does not exist"},
        {dir, "Titan - Unsupported file format"}, // a directory opens but reads nothing
        {text, "Titan - Unsupported file format"},
        {short_file, "Titan - Unsupported file format"},
        {empty, "Titan - Unsupported file format"},
        {grey, "Titan error - Gray scale PNG files not supported yet"},
        {grey_alpha, "Titan error - Gray scale PNG files not supported yet"},
        {grey16, "Titan error - Gray scale PNG files not supported yet"},
        {small, "hermes conversion failure"},
        {huge, too_large},
        {wide, too_large},
        {large, too_large},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.file);
        Surface surface(128, 128, rgb32());
        fill_with_pattern(surface);
        // Taken after the fill, so the comparison after the failed load finds even one changed
        // word.
        std::vector<uint32_t> before = words_of(surface);
        EXPECT_EQ(failure_of(test.file, surface), test.message);
        EXPECT_EQ(words_of(surface), before);
    }
}

TEST_F(ImageTest, WhatIsNoFileIsRefusedWithoutWaiting)
{
    std::string fifo = path("fifo.png"), socket_file = path("socket.png"), device = path("zero.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The path is a link, so the kind reported must be that of the device it leads to.
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    make_socket_file(socket_file);

    // Opening a FIFO with no writer would block for ever; end the test instead.
    alarm(60);
    // The first element spells out std::pair because the type of the list is deduced from it; the
    // elements in bare braces are then converted to that type.
    for (const auto &[file, kind] :
         {std::pair{fifo, "a FIFO"}, {device, "a character device"}, {socket_file, "a socket"}}) {
        SCOPED_TRACE(file);
        Surface surface(128, 128, rgb32());
        EXPECT_EQ(failure_of(file, surface), std::string("Titan error - Not a regular file (") + kind + ")");
    }
    // Cancels the timer; left running, it would kill the process during a later test.
    alarm(0);
}

TEST_F(ImageTest, DamagedFilesAreErrors)
{
    std::string good = path("good.png");
    PngPicture good_picture = picture_of(PNG_COLOR_TYPE_RGB, 8, false, 16, 16);
    write_png(good, good_picture);
    const std::string bytes = read_bytes(good);
    size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC. The two low
    // length bytes are enough here, as 16 rows of 49 bytes are 784 bytes before compression.
    size_t idat_length =
        static_cast<unsigned char>(bytes[idat - 2]) << 8 | static_cast<unsigned char>(bytes[idat - 1]);

    // With idat at the type, the chunk starts at idat - 4, its data at idat + 4, its CRC at idat +
    // 4 + idat_length, and the next chunk 4 bytes after that. The edits below rely on these
    // offsets.
    std::string bad_crc = bytes, bad_data = bytes, huge_chunk = bytes;
    bad_crc[idat + 4 + idat_length] ^= 0x01;
    // Flip a byte inside the deflate stream and fix the CRC: only zlib can tell.
    std::string payload = bytes.substr(idat + 4, idat_length);
    payload[payload.size() / 2] ^= 0x55;
    payload[payload.size() - 1] ^= 0x55; // the Adler-32 check at the end
    bad_data = bytes.substr(0, idat - 4) + png_chunk("IDAT", payload) + bytes.substr(idat + 8 + idat_length);
    // The text chunk goes in before the image data, so it is met first. The explicit length 8
    // keeps the zero byte that parts the keyword from the text, and 9 << 20 makes 9437184 bytes of
    // text.
    huge_chunk = bytes.substr(0, idat - 4) +
                 png_chunk("tEXt", std::string("Comment\0", 8) + std::string(9u << 20, 'x')) +
                 bytes.substr(idat - 4);
    // The cuts fall in different places: 16 bytes into the image data, in the middle of the CRC
    // before the IDAT chunk, and just before the closing IEND chunk, which is 12 bytes long as it
    // has no data. The last three put a new header in front of the good image data.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"bad_crc", bad_crc},
        {"bad_zlib", bad_data},
        {"truncated_in_idat", bytes.substr(0, idat + 20)},
        {"truncated_before_idat", bytes.substr(0, idat - 6)},
        {"no_end", bytes.substr(0, bytes.size() - 12)},
        {"huge_text_chunk", huge_chunk},
        {"zero_width", png_header(0, 1, 8, PNG_COLOR_TYPE_RGB) + bytes.substr(idat - 4)},
        {"bad_bit_depth", png_header(16, 16, 7, PNG_COLOR_TYPE_RGB) + bytes.substr(idat - 4)},
        {"palette_missing", png_header(16, 16, 8, PNG_COLOR_TYPE_PALETTE) + bytes.substr(idat - 4)},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        std::string file = path(std::string(test.name) + ".png");
        write_file(file, test.bytes);
        Surface surface(16, 16, rgb32());
        fill_with_pattern(surface);
        std::vector<uint32_t> before = words_of(surface);
        std::string message = failure_of(file, surface);
        EXPECT_EQ(message.rfind("Titan error - Damaged PNG file: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::strlen("Titan error - Damaged PNG file: ")) << "libpng's reason follows";
        EXPECT_EQ(words_of(surface), before);

        // A new surface, which the decoder writes into directly, still reads
        // black after the failure, and takes a good picture afterwards.
        Surface fresh(16, 16, rgb32());
        EXPECT_EQ(failure_of(file, fresh), message);
        EXPECT_EQ(words_of(fresh), std::vector<uint32_t>(16 * 16, 0u)) << "a new surface stays black";
        // A separate surface, because words_of has locked fresh by now. This one goes from the
        // failed load to the good one with no lock between.
        Surface again(16, 16, rgb32());
        EXPECT_EQ(failure_of(file, again), message);
        loadpng(good.c_str(), again, rgb32());
        EXPECT_EQ(words_of(again), expected_words(good_picture));
    }
}

// The counterpart of text.png in the failure test, where a .png name does not help a file that is
// no picture.
TEST_F(ImageTest, ContentDecidesNotTheName)
{
    std::string file = path("picture.jpg");
    write_png(file, 2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    Surface surface(2, 1, rgb32());
    loadpng(file.c_str(), surface, rgb32());
    EXPECT_EQ(words_of(surface), (std::vector<uint32_t>{0x010203u, 0x040506u}));
}

TEST_F(ImageTest, FormatArgumentChangesNothing)
{
    PngPicture picture = picture_of(PNG_COLOR_TYPE_PALETTE, 4, false, 10, 6);
    std::string file = path("any.png");
    write_png(file, picture);
    Surface two(10, 6, rgb32());
    loadpng(file.c_str(), two);
    // If the argument were used, the last format would swap red and blue and the 16-bit and 8-bit
    // ones would change the size of a pixel.
    const Format others[] = {rgb32(), Format(16, 0xf800, 0x7e0, 0x1f, 0), Format(8),
                             Format(32, 0xff, 0xff00, 0xff0000, 0xff000000)};
    for (const Format &format : others) {
        Surface three(10, 6, rgb32());
        loadpng(file.c_str(), three, format);
        EXPECT_EQ(words_of(three), words_of(two));
    }
    // Ties the shared result to the picture; the loop alone would pass if all the loads were wrong
    // in the same way.
    EXPECT_EQ(words_of(two), expected_words(picture));
}

TEST_F(ImageTest, IntoSurfacesOfOtherFormats)
{
    std::string file = path("rgb.png");
    write_png(file, 2, 1, PNG_COLOR_TYPE_RGB, 8, {0xff, 0x00, 0x00, 0x12, 0x34, 0x56});
    Surface wide(2, 1, Format(16, 0xf800, 0x7e0, 0x1f, 0));
    loadpng(file.c_str(), wide);
    const auto *pixels = static_cast<const uint16_t *>(wide.lock());
    EXPECT_EQ(pixels[0], 0xf800u);
    // Each channel loses its low bits without rounding: 0x12 gives 2, 0x34 gives 13 and 0x56 gives
    // 10, which together make 0x11aa.
    EXPECT_EQ(pixels[1], (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3);
    wide.unlock();

    // An indexed image into an indexed surface keeps its indices.
    std::string indexed = path("indexed.png");
    write_png(indexed, 3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Surface bytes(3, 1, Format(8));
    loadpng(indexed.c_str(), bytes);
    const auto *index = static_cast<const uint8_t *>(bytes.lock());
    EXPECT_EQ((std::vector<uint8_t>(index, index + 3)), (std::vector<uint8_t>{2, 0, 1}));
    bytes.unlock();
    // The indices mean nothing without their colours, so the surface must take over the picture's
    // palette as well.
    EXPECT_EQ(bytes.palette().data()[1], 0x040506u);
}
