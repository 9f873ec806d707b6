#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes a PNG file through libpng for test fixtures.
//
// `samples` holds the picture row after row as the PNG stores it once
// unpacked: one value per sample (an index, a grey level or a colour
// channel, in the file's order R, G, B, A), each 0..2^bit_depth-1; the writer
// packs 1-, 2- and 4-bit samples and writes 16-bit ones big-endian.
// `palette` is R, G, B per entry (indexed files only); `transparency`, when
// not empty, becomes a tRNS chunk (alpha per palette entry, or for
// truecolour/grey the 16-bit sample values of the transparent colour).
// Throws std::runtime_error when libpng refuses.
struct PngPicture {
    int width = 1, height = 1;
    int color_type = 2; // PNG_COLOR_TYPE_*
    int bit_depth = 8;
    bool interlace = false;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;
    std::vector<uint16_t> transparency;
    int compression_level = -1; // zlib's, 0..9; -1 its default
};
void write_png(const std::string &path, const PngPicture &picture);

// The same writer for a picture too large to hold whole: `picture` gives
// the header, palette and transparency (its samples are not used) and
// `row(y, samples)` fills row y's samples, one row at a time.
using RowSamples = std::function<void(int y, std::vector<uint16_t> &samples)>;
void write_png_rows(const std::string &path, const PngPicture &picture, const RowSamples &row);

// Samples a pixel has in a file of the colour type (PNG_COLOR_TYPE_*).
int channels_of(int color_type);

// Convenience for the common cases: 8-bit truecolour (3 samples per pixel),
// truecolour with alpha (4) and 8-bit indexed (1 + palette).
void write_png(const std::string &path, int width, int height, int color_type, int bit_depth,
               const std::vector<uint16_t> &samples, const std::vector<uint8_t> &palette = {},
               bool interlace = false);

// A file with the given bytes (for foreign or hand-made files).
void write_file(const std::string &path, const std::string &bytes);

// A PNG chunk: length, type, data and its CRC, ready to append to a file.
std::string png_chunk(const char type[4], const std::string &data);

// The PNG signature and an IHDR chunk with the given header fields.
std::string png_header(uint32_t width, uint32_t height, int bit_depth, int color_type, int interlace = 0);
