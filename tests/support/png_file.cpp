/*
 * Reads a PNG into 32-bit words and writes such words back as 8-bit RGB or RGBA. The reader keeps
 * the size, colour type and bit depth from the header, then has libpng turn the picture into
 * four-byte pixels, whatever its kind, and packs those. The writers share one helper, which splits
 * the words into samples and hands them to write_png. Failures surface as std::runtime_error.
 */
#include "png_file.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <png.h>

#include "png_fixture.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE *)>;

File open_file(const std::string &path, const char *mode)
{
    File file(std::fopen(path.c_str(), mode), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    return file;
}

// 0x00RRGGBB or 0xAARRGGBB words as the fixture writer's samples.
void write_words(const std::string &path, int width, int height, const std::vector<uint32_t> &pixels, bool alpha)
{
    if (pixels.size() != static_cast<size_t>(width) * height)
        throw std::runtime_error("wrong number of pixels for " + path);
    std::vector<uint16_t> samples;
    samples.reserve(pixels.size() * (alpha ? 4 : 3));
    for (uint32_t word : pixels) {
        // 0x80102030 becomes the samples 0x10, 0x20, 0x30 and, with alpha, 0x80: the top byte of
        // the word comes last in the file.
        samples.push_back((word >> 16) & 0xff);
        samples.push_back((word >> 8) & 0xff);
        samples.push_back(word & 0xff);
        if (alpha)
            samples.push_back(word >> 24);
    }
    write_png(path, width, height, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 8, samples);
}

} // namespace

PngFile read_png(const std::string &path)
{
    File file = open_file(path, "rb");
    PngFile result;
    std::vector<png_byte> bytes;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so the buffers are declared above and the read
    // struct is freed before throwing. A missing info struct ends the test before setjmp is
    // reached.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("libpng cannot read " + path);
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Taken before the conversions below apply: after png_read_update_info the getters would
    // report 8-bit RGBA for a palette file too.
    result.width = static_cast<int>(png_get_image_width(png, info));
    result.height = static_cast<int>(png_get_image_height(png, info));
    result.colour_type = png_get_color_type(png, info);
    result.bit_depth = png_get_bit_depth(png, info);
    // Decode every kind to 8-bit RGBA for the pixel comparison.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    bytes.resize(static_cast<size_t>(result.width) * result.height * 4);
    rows.resize(result.height);
    for (int y = 0; y < result.height; y++)
        rows[y] = &bytes[static_cast<size_t>(y) * result.width * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    result.pixels.resize(static_cast<size_t>(result.width) * result.height);
    for (size_t i = 0; i < result.pixels.size(); i++) {
        const png_byte *p = &bytes[i * 4];
        // Bytes 10 20 30 ff make 0xff102030. Alpha is cast first because 0xff << 24 does not fit
        // in an int.
        result.pixels[i] = static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
    }
    return result;
}

void write_png_rgb(const std::string &path, int width, int height, const std::vector<uint32_t> &pixels)
{
    write_words(path, width, height, pixels, false);
}

void write_png_rgba(const std::string &path, int width, int height, const std::vector<uint32_t> &pixels)
{
    write_words(path, width, height, pixels, true);
}
