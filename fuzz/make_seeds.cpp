// Writes the seed corpora of the fuzz targets: make_fuzz_seeds DIR writes
// DIR/<target>/<name> for every target. The files in fuzz/corpus/ are its
// output; run it again after changing an input layout.

#include <png.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "png_corpus.h"
#include "raster_ops.h"
#include "renderer_input.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Must be set before the first save(), since every path starts with it; main() takes it from the
// command line ahead of the seed functions.
std::string root;

// Writes one seed as root/target/name, replacing a file of that name. An empty input gives an
// empty file, as zero bytes asked for and zero written count as success. Only root itself and the
// target folder are made, so the folder above root must exist.
void save(const std::string &target, const std::string &name, const Bytes &bytes)
{
    const std::string dir = root + "/" + target;
    // The results are ignored because the folders usually exist already from an earlier seed; a
    // folder that really could not be made shows up as a failed fopen.
    mkdir(root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    FILE *file = std::fopen((dir + "/" + name).c_str(), "wb");
    // fclose is checked too: fwrite may only fill a buffer, and a full disk can then appear first
    // at the close.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + dir + "/" + name);
}

void save_text(const std::string &target, const std::string &name, const std::string &text)
{
    save(target, name, Bytes(text.begin(), text.end()));
}

// ---- raster: calls of the primitives

uint32_t float_bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The function code and the flag bits share one byte, so a flag must not overlap a code. Callers
// that need the whole int range pass their own bits to replace the default small.
RasterOp op(RasterOp::Function function, int x1, int y1, int x2, int y2, uint8_t bits = RasterOp::small,
            uint32_t color = 0x00ffffff, uint32_t delta = 0)
{
    RasterOp o;
    o.code = static_cast<uint8_t>(function | bits);
    o.x1 = x1;
    o.y1 = y1;
    o.x2 = x2;
    o.y2 = y2;
    o.color = color;
    o.delta = delta;
    return o;
}

// Packs a colour step as a signed 16-bit count of 4096ths, so it must lie from -8 to just under 8.
// For example 0.5 becomes 2048, and -0.25 becomes -1024, stored as 0xfc00. The last cast to
// uint16_t keeps the sign from spreading into the upper half of the word.
uint32_t scaled_delta(float delta)
{
    return static_cast<uint16_t>(static_cast<int16_t>(std::lround(delta * 4096)));
}

// The calls are written one after another in list order, with no count or header added here.
void raster_seed(const std::string &name, const std::vector<RasterOp> &ops)
{
    Bytes bytes;
    for (const RasterOp &o : ops)
        o.write(bytes);
    save("raster", name, bytes);
}

void raster_seeds()
{
    using F = RasterOp;
    const uint8_t wide = 0, near = RasterOp::small;
    raster_seed("walks",
                {op(F::linec, 0, 0, 10, 3), op(F::linec, 10, 3, 0, 0), op(F::linec, 0, 0, 6, 1),
                 op(F::line, 0, 0, 8, 2), op(F::linecrgb, 0, 0, 0, 4), op(F::linec, 5, 5, 5, 5),
                 op(F::linec, 0, 0, -4, -4), op(F::linecolorc, 0, 0, 4, -4), op(F::linec, -10, 100, 10, 100)});
    // Both ends of each line lie outside a 320×200 picture while the line itself crosses it, so
    // clipping has to find both ends. The first, for instance, enters the left edge at about y =
    // 8.
    raster_seed("crossing", {op(F::linec, -50, -20, 400, 230), op(F::line, 330, -40, -30, 240),
                             op(F::linecrgb, 160, -500, 170, 700), op(F::linecolorc, -900, 150, 900, 10)});
    raster_seed("deltas", {op(F::linedeltac, 0, 0, 10, 3, near, 1, scaled_delta(0.5f)),
                           op(F::linedeltac, 10, 3, 0, 0, near, 1, scaled_delta(-0.25f)),
                           op(F::linedeltac, 0, 0, 10, 3, near, 1, scaled_delta(2.5f)),
                           op(F::linedeltac, 0, 0, 3, 10, near, 1, scaled_delta(-3.0f))});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Values the 16-bit scaled form cannot hold, so raw_delta goes with the float's own bits: NaN,
    // both infinities, the smallest subnormal (1e-45f rounds to the bit pattern 1) and a step that
    // soon dwarfs any colour.
    raster_seed("raw_deltas",
                {op(F::linedeltac, 0, 0, 300, 3, near | RasterOp::raw_delta, 1, float_bits(nan)),
                 op(F::linedeltac, 0, 0, 300, 3, near | RasterOp::raw_delta, 1, float_bits(inf)),
                 op(F::linedeltac, 0, 0, 3, 190, near | RasterOp::raw_delta, 1, float_bits(-inf)),
                 op(F::linedeltac, 0, 9, 300, 3, near | RasterOp::raw_delta, 1, float_bits(1e-45f)),
                 op(F::linedeltac, -30000, 9, 300, 3, near | RasterOp::raw_delta, 1, float_bits(1e30f))});
    // Spans that overflow int: INT_MAX - INT_MIN is 4294967295. A clipper that subtracts the ends
    // in 32 bits would go wrong here.
    raster_seed("extremes",
                {op(F::linec, INT_MIN, 0, INT_MAX, 0, wide), op(F::line, 0, INT_MIN, 0, INT_MAX, wide),
                 op(F::linecrgb, INT_MIN, INT_MIN, INT_MAX, INT_MAX, wide),
                 op(F::linecolorc, INT_MIN, 100, INT_MAX, 101, wide),
                 op(F::linedeltac, INT_MAX, 5, INT_MIN, 6, wide, 1, scaled_delta(0.001f)),
                 op(F::linec, 0, 0, INT_MAX, INT_MAX - 1, wide | RasterOp::guard_start)});
    // In order: a box inside, one over the top left corner, one over the bottom right, one
    // starting just past the right edge (x = 320), one just past the bottom (y = 200), one with
    // its x ends reversed, and one over the whole int range.
    raster_seed("boxes", {op(F::box, 10, 20, 12, 21), op(F::box, -5, -5, 3, 2), op(F::box, 300, 190, 400, 300),
                          op(F::box, 320, 0, 400, 10), op(F::box, 0, 200, 10, 300), op(F::box, 12, 20, 10, 21),
                          op(F::box, INT_MIN, INT_MIN, INT_MAX, INT_MAX, wide | RasterOp::guard_start)});
    // The last call aims at wrapped addresses: 13421773 * 320 is 2^32 + 64, so a row offset worked
    // out in 32 bits would come back as 64 and land inside the picture.
    raster_seed("pixels",
                {op(F::putpixel, 319, 199, 0, 0), op(F::putpixelc, 320, 0, 0, 0), op(F::putpixel, -1, 1, 0, 0),
                 op(F::putpixel, 330, 0, 0, 0, near | RasterOp::guard_start),
                 op(F::putpixelc, INT_MIN, INT_MAX, 0, 0, wide), op(F::putpixel, 64, 13421773, 0, 0, wide)});
}

// ---- renderer: a record, a camera, a background

RendererInput scene(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t crx, int16_t cry, uint16_t crz)
{
    RendererInput r;
    const int32_t edges[4] = {x1, y1, x2, y2};
    for (int i = 0; i < 4; i++)
        r.box[i] = static_cast<uint32_t>(edges[i]);
    // Going through uint16_t keeps a negative offset to 16 bits: -12 units is -192 sixteenths,
    // stored as 0xff40 and not sign-extended to 0xffffff40.
    r.camera[0] = static_cast<uint16_t>(crx);
    r.camera[1] = static_cast<uint16_t>(cry);
    r.camera[2] = crz;
    r.background = 0x00204080;
    return r;
}

uint64_t double_bits(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

void renderer_seed(const std::string &name, const RendererInput &input)
{
    Bytes bytes;
    input.write(bytes);
    save("renderer", name, bytes);
}

void renderer_seeds()
{
    // Box edges in 64ths of a world unit, offsets in 16ths, zoom in 4096ths.
    RendererInput plain = scene(-64 * 20, -64 * 20, 64 * 20, 64 * 20, 16 * 100, 16 * 80, 4096);
    renderer_seed("centred", plain);

    // The zoom is 4096 * 5 / 2 = 10240, or 2.5 times; the multiplication must come first, as 5 / 2
    // alone is 2 in whole numbers. The palette's top bytes take both ends of the range, their
    // neighbours and the middle.
    RendererInput blended = scene(-64 * 10, -64 * 10, 64 * 110, 64 * 60, 16 * 14, 16 * -12, 4096 * 5 / 2);
    blended.palette = {0x00ff0000, 0x8000ff00, 0xff0000ff, 0x01ffffff, 0xfe123456};
    renderer_seed("blended", blended);

    RendererInput edges = scene(-64 * 300, -64 * 5, 64 * 5, 64 * 400, 16 * 10, 16 * 10, 4096 * 2);
    edges.mode = 4;
    renderer_seed("edges", edges);

    RendererInput tiny = scene(0, 0, 64 * 3, 64 * 2, 16 * 150, 16 * 90, 4096);
    tiny.palette = {0x00abcdef};
    renderer_seed("tiny", tiny);

    // The first corner lies beyond the second on both axes.
    RendererInput reversed = scene(64 * 50, 64 * 50, -64 * 50, -64 * 50, 0, 0, 4096);
    renderer_seed("reversed", reversed);

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    RendererInput raw;
    // The seeds from here on store the bit patterns of doubles and floats in place of scaled whole
    // numbers, and mode goes with that encoding. nan_camera inherits it by copying raw.
    raw.mode = 1 | 2;
    // Row i is paired with row i of cameras, so both tables and the loop below must keep the same
    // length. The sizes are chosen for lost precision and range: at 1e17 neighbouring doubles are
    // 16 apart, while 1e300 and 1e-300 both fall outside float.
    const double boxes[][4] = {{nan, 0, 100, 100},
                               {-inf, -inf, inf, inf},
                               {-1e300, -1e300, 1e300, 1e300},
                               {-1e17, -10, 1e17, 10},
                               {1e-300, 1e-300, 2e-300, 2e-300}};
    const float cameras[][3] = {{0, 0, 1}, {0, 0, 1e30f}, {1e38f, 0, 1}, {0, 0, 1e-30f}, {5, -5, 1e-38f}};
    // One record is reused, but each round overwrites all four edges and all three camera values,
    // so nothing leaks from one seed into the next.
    for (int i = 0; i < 5; i++) {
        for (int e = 0; e < 4; e++)
            raw.box[e] = double_bits(boxes[i][e]);
        for (int c = 0; c < 3; c++)
            raw.camera[c] = float_bits(cameras[i][c]);
        renderer_seed("raw" + std::to_string(i), raw);
    }
    // Starts from the last raw record, so camera[1] is still -5; the box becomes an ordinary -10
    // to 10 square, leaving the camera as the only odd part.
    RendererInput nan_camera = raw;
    for (int e = 0; e < 4; e++)
        nan_camera.box[e] = double_bits(e < 2 ? -10.0 : 10.0);
    nan_camera.camera[0] = float_bits(std::numeric_limits<float>::quiet_NaN());
    nan_camera.camera[2] = float_bits(std::numeric_limits<float>::infinity());
    renderer_seed("nan_camera", nan_camera);
}

// ---- png: small files of every colour type and depth, written by libpng

void write_to_bytes(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the one given to png_set_write_fn. libpng calls this many times for one file,
    // so the data is appended.
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Must be passed even though a vector needs no flushing: given null, libpng may fall back on its
// own flush, which treats the io pointer as a FILE.
void flush_nothing(png_structp) {}

// Encodes one picture in memory. colour_type is PNG's own code: 0 grey, 2 RGB, 3 palette, 4 grey
// with alpha, 6 RGB with alpha. transparency adds a tRNS chunk and has no effect on types 4 and 6,
// which carry alpha already and may not have one.
Bytes png_bytes(int width, int height, int colour_type, int depth, bool interlaced, bool transparency)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The null tests come first because png_jmpbuf needs a valid struct. With no error handler
    // given, a libpng error in the calls below jumps back here and becomes the exception.
    if (!png || !info || setjmp(png_jmpbuf(png)))
        throw std::runtime_error("libpng could not write a seed");
    png_set_write_fn(png, &out, write_to_bytes, flush_nothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, depth, colour_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int channels = colour_type == 2 ? 3 : colour_type == 6 ? 4 : colour_type == 4 ? 2 : 1;
    if (colour_type == 3) {
        std::vector<png_color> palette(1u << depth);
        for (size_t i = 0; i < palette.size(); i++)
            palette[i] = {static_cast<png_byte>(i * 53), static_cast<png_byte>(255 - i),
                          static_cast<png_byte>(i * 7)};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (transparency) {
            png_byte alpha[4] = {0, 128, 255, 7};
            // A tRNS chunk may not have more entries than the palette: depth 1 has 2 colours and
            // gets 2 alphas, deeper ones get 4. Colours past the fourth stay opaque.
            png_set_tRNS(png, info, alpha, 1 << depth < 4 ? 1 << depth : 4, nullptr);
        }
    } else if (transparency && (colour_type == 0 || colour_type == 2)) {
        png_color_16 key{};
        key.red = key.green = key.blue = key.gray = 1;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Writes the palette and transparency chunks as well, so both must be set by now.
    png_write_info(png, info);

    // Rounded up to whole bytes: 9 pixels of 4 bits are 36 bits, so 5 bytes.
    const size_t row_bytes = (static_cast<size_t>(width) * channels * depth + 7) / 8;
    std::vector<png_byte> row(row_bytes);
    // Seven passes for Adam7, otherwise one. libpng picks each pass's pixels out of full rows, so
    // the whole picture is supplied every time, and a row must come out the same in each pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; pass++) {
        for (int y = 0; y < height; y++) {
            // Bands and a diagonal: some content, still compressing to little.
            for (size_t i = 0; i < row_bytes; i++)
                row[i] = static_cast<png_byte>(((i / 16 + y / 8) % 2 ? 0xc3 : 0x3c) ^
                                               (i == static_cast<size_t>(y) ? 0xff : 0));
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The file with tEXt, zTXt, iTXt and iCCP chunks after its header, and text
// again before its end.
Bytes with_ancillary_chunks(const Bytes &file)
{
    std::string early = text_chunk("Title", "a seed") + compressed_text_chunk("Comment", std::string(2000, 'z')) +
                        international_text_chunk("Description", "\xc3\xa9t\xc3\xa9 " + std::string(500, 'e')) +
                        profile_chunk("profile", std::string(600, '\x42'));
    std::string late = compressed_text_chunk("Late", "after the pixels");
    // 33 is the 8-byte signature plus the 25-byte header chunk: length 4, type 4, data 13, CRC 4.
    // The end chunk has no data, hence 12 bytes. Inserting right after the header also keeps the
    // colour profile ahead of any palette and the pixels, as PNG requires.
    Bytes out(file.begin(), file.begin() + 33); // the signature and the header
    out.insert(out.end(), early.begin(), early.end());
    out.insert(out.end(), file.begin() + 33, file.end() - 12);
    out.insert(out.end(), late.begin(), late.end());
    out.insert(out.end(), file.end() - 12, file.end()); // the end chunk
    return out;
}

void png_seeds()
{
    struct Kind {
        const char *name;
        int width, height, colour_type, depth;
        bool interlaced, transparency;
    };
    const Kind kinds[] = {
        {"rgb8_4x4", 4, 4, 2, 8, false, false},
        {"rgb8_16x16_interlaced", 16, 16, 2, 8, true, false},
        {"rgb8_keyed", 8, 8, 2, 8, false, true},
        {"rgb16", 8, 8, 2, 16, false, false},
        {"rgba8_4x4", 4, 4, 6, 8, false, false},
        {"rgba8_16x16_interlaced", 16, 16, 6, 8, true, false},
        {"rgba16", 8, 8, 6, 16, false, false},
        {"indexed8", 16, 16, 3, 8, false, true},
        {"indexed4", 8, 8, 3, 4, false, false},
        {"indexed2_interlaced", 8, 8, 3, 2, true, true},
        {"indexed1", 8, 8, 3, 1, false, false},
        {"grey8", 8, 8, 0, 8, false, false},
        {"grey1", 8, 8, 0, 1, false, true},
        {"grey16", 8, 8, 0, 16, false, false},
        {"greyalpha8", 8, 8, 4, 8, false, false},
        {"greyalpha16", 8, 8, 4, 16, false, false},
        {"rgb8_128x128", 128, 128, 2, 8, false, false},
        {"rgba8_128x128", 128, 128, 6, 8, false, false},
        {"rgb8_320x150", 320, 150, 2, 8, false, false},
        {"rgba8_320x200", 320, 200, 6, 8, false, false},
        {"indexed8_320x200", 320, 200, 3, 8, false, false},
    };
    for (const Kind &k : kinds)
        save("png", k.name, png_bytes(k.width, k.height, k.colour_type, k.depth, k.interlaced, k.transparency));

    // Text, compressed text, international text (compressed) and a colour
    // profile, before and after the pixels: chunks the loader passes over.
    save("png", "text_chunks", with_ancillary_chunks(png_bytes(8, 8, 6, 8, false, false)));
    save("png", "text_chunks_interlaced", with_ancillary_chunks(png_bytes(9, 7, 3, 4, true, true)));

    Bytes whole = png_bytes(16, 16, 2, 8, false, false);
    save("png", "cut_short", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    Bytes bad_crc = whole;
    // The CRC fills bytes 29 to 32, after 8 of signature, 4 of length, 4 of type and 13 of data.
    // Flipping bits with a nonzero mask is certain to change it.
    bad_crc[29] ^= 0x55; // inside the header chunk's CRC
    save("png", "bad_crc", bad_crc);
    save("png", "signature_only", Bytes(whole.begin(), whole.begin() + 8));
    save_text("png", "not_png", "GIF89a, or anything else that is not a PNG\n");
}

// ---- campath: camera path texts

void campath_seeds()
{
    // In these texts a keyframe is a 0 and six numbers, and a 1 closes the list.
    save_text("campath", "path",
              "0   14   14  -12  -12  2.5 2.5\n0   14  120  -12   20  2.5 1.0\n"
              "0  120  135   20   20  1.0 1.0\n1\n");
    save_text("campath", "one", "0 1 2 3 4 0.5 0.25 1\n");
    // The second keyframe stops after three of its six numbers.
    save_text("campath", "cut_short", "0 1 2 3 4 0.5 0.25 0 5 6 7\n");
    save_text("campath", "not_numbers", "0 1 2 three 4 5 6 1\n");
    save_text("campath", "no_end", "0 1 2 3 4 5 6\n0 -1 -2 -3 -4 -5 -6\n");
    // The limits of a 32-bit int and values beyond them, then floats near the top of the range,
    // below it and past it (1e39), with infinities and NaN.
    save_text("campath", "extremes",
              "0 2147483647 -2147483648 99999999999 -2147483649 3.4e38 1e-45\n"
              "0 0 0 0 0 inf nan 0 1 1 1 1 -inf 1e39 1\n");
    // Spellings that number readers treat differently: 010 is 8 in octal but 10 in decimal, and a
    // decimal read of 0x10 stops at the x. The list closes with 2 instead of 1.
    save_text("campath", "signs", "+0 +5 -5 0x10 010 1e2 .5 -0 7 7 7 7 7 7 2\n");
    save_text("campath", "empty", "");
    save_text("campath", "end_only", "1\n");
}

} // namespace

// Nothing here catches the exceptions of save() and png_bytes(), so a seed that cannot be written
// ends the program abnormally, and 0 is returned only when all were written.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    root = argv[1];
    raster_seeds();
    renderer_seeds();
    png_seeds();
    campath_seeds();
    return 0;
}
