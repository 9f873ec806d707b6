/*
 * Produces PNG files in two ways: encoded by libpng from a picture description, or assembled from
 * hand-made chunks. Both write_png forms end in write_png_rows, which asks a callback for a row's
 * samples, packs them to the bit depth and passes them to libpng, so stored and generated pictures
 * take the same path. png_header and png_chunk do without libpng: they compute lengths and CRCs
 * here and return strings that can be joined and given to write_file.
 */
#include "png_fixture.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <png.h>

int channels_of(int color_type)
{
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

namespace {

// One row of samples in the file's packed form.
std::vector<png_byte> pack_row(const uint16_t *samples, int count, int bit_depth)
{
    std::vector<png_byte> row;
    if (bit_depth == 16) {
        for (int i = 0; i < count; i++) {
            row.push_back(static_cast<png_byte>(samples[i] >> 8));
            row.push_back(static_cast<png_byte>(samples[i] & 0xff));
        }
    } else if (bit_depth == 8) {
        for (int i = 0; i < count; i++)
            row.push_back(static_cast<png_byte>(samples[i]));
    } else {
        // Depths 1, 2 and 4 fill each byte from its high bits down, and the last byte is padded
        // with zeros. Five 2-bit samples 1, 2, 3, 0, 1 need (5 + 3) / 4 = 2 bytes; the shifts are
        // 6, 4, 2, 0 and again 6, giving 0x6c 0x40.
        int per_byte = 8 / bit_depth;
        row.assign((count + per_byte - 1) / per_byte, 0);
        for (int i = 0; i < count; i++) {
            int shift = 8 - bit_depth * (i % per_byte + 1);
            // The mask keeps an oversized sample from spilling into its neighbours' bits.
            row[i / per_byte] |= static_cast<png_byte>((samples[i] & ((1 << bit_depth) - 1)) << shift);
        }
    }
    return row;
}

} // namespace

void write_png(const std::string &path, const PngPicture &picture)
{
    size_t per_row = static_cast<size_t>(picture.width) * channels_of(picture.color_type);
    if (picture.samples.size() != per_row * picture.height)
        throw std::runtime_error("write_png: wrong number of samples for " + path);
    write_png_rows(path, picture, [&](int y, std::vector<uint16_t> &samples) {
        samples.assign(picture.samples.begin() + y * per_row, picture.samples.begin() + (y + 1) * per_row);
    });
}

void write_png_rows(const std::string &path, const PngPicture &picture, const RowSamples &row)
{
    const int per_row = picture.width * channels_of(picture.color_type);

    // Everything with a destructor exists before setjmp: a longjmp back to
    // it must not skip any.
    std::vector<uint16_t> samples;
    std::vector<png_byte> packed;
    std::vector<png_color> colours;
    // Comparing i + 2 with the size drops an incomplete last triple and lets an empty palette skip
    // the loop, where size() - 2 would wrap round.
    for (size_t i = 0; i + 2 < picture.palette.size(); i += 3)
        colours.push_back(png_color{picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
    std::vector<png_byte> alphas;
    png_color_16 colour{};
    if (picture.color_type == PNG_COLOR_TYPE_PALETTE) {
        for (uint16_t alpha : picture.transparency)
            alphas.push_back(static_cast<png_byte>(alpha));
    } else if (picture.color_type == PNG_COLOR_TYPE_GRAY && !picture.transparency.empty()) {
        colour.gray = picture.transparency.at(0);
    } else if (!picture.transparency.empty()) {
        // at() throws std::out_of_range when fewer than three values are given, before the file is
        // created or truncated.
        colour.red = picture.transparency.at(0);
        colour.green = picture.transparency.at(1);
        colour.blue = picture.transparency.at(2);
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        throw std::runtime_error("write_png: cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("write_png: no memory");
    }
    // An error inside a libpng call below returns here with a non-zero value. No destructor owns
    // the png struct, so it is freed by hand before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("write_png: libpng refused " + path);
    }
    png_init_io(png, file.get());
    if (picture.compression_level >= 0)
        png_set_compression_level(png, picture.compression_level);
    // Fixtures may hold indices past a short palette on purpose.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bit_depth, picture.color_type,
                 picture.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!alphas.empty())
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    else if (!picture.transparency.empty())
        png_set_tRNS(png, info, nullptr, 0, &colour);
    png_write_info(png, info);
    // Each interlace pass takes every row whole and picks its own pixels.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < picture.height; y++) {
            // Adam7 gives 7 passes, so the callback is asked for each row seven times and has to
            // return the same samples each time.
            row(y, samples);
            // Checked before packing, since pack_row reads per_row values without knowing the
            // vector's size.
            if (samples.size() != static_cast<size_t>(per_row)) {
                png_destroy_write_struct(&png, &info);
                throw std::runtime_error("write_png: wrong number of samples in a row of " + path);
            }
            packed = pack_row(samples.data(), per_row, picture.bit_depth);
            png_write_row(png, packed.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // stdio may still hold the last bytes. Flushing here turns a full disk into an exception,
    // whereas the result of the deleter's fclose is ignored.
    if (std::fflush(file.get()) != 0)
        throw std::runtime_error("write_png: cannot write " + path);
}

void write_png(const std::string &path, int width, int height, int color_type, int bit_depth,
               const std::vector<uint16_t> &samples, const std::vector<uint8_t> &palette, bool interlace)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.color_type = color_type;
    picture.bit_depth = bit_depth;
    picture.samples = samples;
    picture.palette = palette;
    picture.interlace = interlace;
    write_png(path, picture);
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw std::runtime_error("write_file: cannot write " + path);
}

namespace {

// Bitwise CRC-32 as PNG uses it, low bit first. 0u - (crc & 1u) is all ones when the bit about to
// be shifted out is 1 and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32_of(const std::string &bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// 640 is 0x00000280 and becomes the bytes 00 00 02 80, whatever the machine's byte order.
std::string big_endian(uint32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<char>(value >> (24 - 8 * i));
    return out;
}

} // namespace

std::string png_chunk(const char type[4], const std::string &data)
{
    // The CRC covers type and data, while the length counts the data alone. Exactly four
    // characters of type are read, so it needs no terminator.
    std::string typed = std::string(type, 4) + data;
    return big_endian(static_cast<uint32_t>(data.size())) + typed + big_endian(crc32_of(typed));
}

std::string png_header(uint32_t width, uint32_t height, int bit_depth, int color_type, int interlace)
{
    // The fields come to the 13 bytes of an IHDR: 4 + 4 + 5. Their values are not checked, so a
    // header libpng would refuse can be built too.
    std::string fields = big_endian(width) + big_endian(height);
    fields += static_cast<char>(bit_depth);
    fields += static_cast<char>(color_type);
    fields += '\0'; // deflate
    fields += '\0'; // adaptive filtering
    fields += static_cast<char>(interlace);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", fields);
}
