/*
 * Makes test pictures, works out the words they must load as, and takes PNG files apart and puts
 * them together again. picture_of joins samples_for and palette_for, and expected_words turns the
 * same samples into the reference result without any decoder. The chunk helpers work on whole
 * files held as byte strings: chunks_of splits, insert_before splices, and the text and profile
 * helpers build what is spliced in. Nothing is random, so equal arguments give equal bytes.
 */
#include "png_corpus.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <png.h>
#include <zlib.h>

std::vector<uint16_t> samples_for(int width, int height, int channels, int bit_depth)
{
    std::vector<uint16_t> samples;
    uint32_t seed = 12345u + width * 7u + height * 13u + channels * 17u + bit_depth;
    uint32_t top = bit_depth == 16 ? 0xffffu : (1u << bit_depth) - 1;
    for (int i = 0; i < width * height * channels; i++) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after few steps, so they are shifted out before
        // the remainder is taken. For depth 2, top + 1 is 4 and samples run from 0 to 3.
        samples.push_back(static_cast<uint16_t>((seed >> 8) % (top + 1)));
    }
    return samples;
}

std::vector<uint8_t> palette_for(int entries)
{
    std::vector<uint8_t> palette;
    for (int i = 0; i < entries; i++) {
        // The casts wrap modulo 256: entry 7 gives 260, stored as 4. As 37 is odd, the red bytes
        // of up to 256 entries all differ.
        palette.push_back(static_cast<uint8_t>(i * 37 + 1));
        palette.push_back(static_cast<uint8_t>(255 - i * 11));
        palette.push_back(static_cast<uint8_t>(i * 5 + 100));
    }
    return palette;
}

PngPicture picture_of(int color_type, int bit_depth, bool interlace, int width, int height)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.color_type = color_type;
    picture.bit_depth = bit_depth;
    picture.interlace = interlace;
    picture.samples = samples_for(width, height, channels_of(color_type), bit_depth);
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        picture.palette = palette_for(1 << bit_depth);
    return picture;
}

namespace {

// 16-bit samples reach 8 bits rounded to the nearest value.
uint32_t to8(uint16_t sample, int bit_depth)
{
    // Adding half the divisor rounds to nearest: 128 gives 65407 / 65535 = 0, while 129 gives
    // 65662 / 65535 = 1. Smaller depths pass through unscaled.
    return bit_depth == 16 ? (sample * 255u + 32767u) / 65535u : sample;
}

} // namespace

std::vector<uint32_t> expected_words(const PngPicture &picture)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < picture.width * picture.height; i++) {
        if (picture.color_type == PNG_COLOR_TYPE_PALETTE) {
            unsigned index = picture.samples[i];
            uint32_t word = 0;
            if (index * 3 + 2 < picture.palette.size())
                word = uint32_t(picture.palette[index * 3]) << 16 |
                       uint32_t(picture.palette[index * 3 + 1]) << 8 | picture.palette[index * 3 + 2];
            words.push_back(word);
            continue;
        }
        int channels = channels_of(picture.color_type);
        // Pictures without a palette need at least three channels here, since the next two samples
        // are read without a check.
        const uint16_t *pixel = &picture.samples[static_cast<size_t>(i) * channels];
        uint32_t word = to8(pixel[0], picture.bit_depth) << 16 | to8(pixel[1], picture.bit_depth) << 8 |
                        to8(pixel[2], picture.bit_depth);
        if (channels == 4)
            word |= to8(pixel[3], picture.bit_depth) << 24;
        words.push_back(word);
    }
    return words;
}

std::string deflated(const std::string &data)
{
    // On entry to compress2 size is the room available, on return the length used, so the string
    // is cut to it afterwards.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef *>(&out[0]), &size, reinterpret_cast<const Bytef *>(data.data()),
                  data.size(), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress");
    out.resize(size);
    return out;
}

std::string text_chunk(const std::string &keyword, const std::string &text)
{
    // The zero byte between keyword and text is built by count, because the literal "\0" would
    // convert to an empty string.
    return png_chunk("tEXt", keyword + std::string(1, '\0') + text);
}

std::string compressed_text_chunk(const std::string &keyword, const std::string &text)
{
    // Two zero bytes: the end of the keyword, then compression method 0.
    return png_chunk("zTXt", keyword + std::string(2, '\0') + deflated(text));
}

std::string international_text_chunk(const std::string &keyword, const std::string &text)
{
    // Keyword, compressed (1) with deflate (0), language "en", translated keyword.
    return png_chunk("iTXt",
                     keyword + std::string("\0\1\0en\0", 6) + keyword + std::string(1, '\0') + deflated(text));
}

std::string profile_chunk(const std::string &name, const std::string &profile)
{
    return png_chunk("iCCP", name + std::string(2, '\0') + deflated(profile));
}

uint32_t big_endian_at(const std::string &bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

std::vector<std::string> chunks_of(const std::string &file, bool stop_at_cut)
{
    std::vector<std::string> chunks;
    // Starts after the 8-byte signature. Each chunk has 12 bytes around its data: length, type and
    // CRC. A header with 13 data bytes thus spans 8 to 33. Fewer than 12 bytes left over end the
    // list silently.
    for (size_t at = 8; at + 12 <= file.size();) {
        size_t length = big_endian_at(file, at);
        // The loop condition keeps this subtraction from going below zero, and comparing this way
        // avoids a sum that could overflow.
        if (length > file.size() - at - 12) {
            if (stop_at_cut)
                break;
            throw std::runtime_error("chunks_of: a chunk runs past the end");
        }
        chunks.push_back(file.substr(at, 12 + length));
        at += 12 + length;
    }
    return chunks;
}

std::string type_of(const std::string &chunk) { return chunk.substr(4, 4); }

// The chunk argument may be several chunks in a row, as it is copied in unread. The file itself
// must be whole, since chunks_of throws on a cut one.
std::string insert_before(const std::string &file, const char *type, const std::string &chunk)
{
    std::string out = file.substr(0, 8);
    bool done = false;
    for (const std::string &each : chunks_of(file)) {
        if (!done && type_of(each) == type) {
            out += chunk;
            done = true;
        }
        out += each;
    }
    if (!done)
        throw std::runtime_error(std::string("insert_before: no ") + type + " chunk");
    return out;
}

std::string read_bytes(const std::string &path)
{
    // unique_ptr does not call fclose on a null pointer, so a failed open can simply throw.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, count);
    return bytes;
}
