#pragma once
// PNG files made by the tests themselves: every colour type, bit depth and
// interlace the format has, files that carry ancillary chunks, and damaged
// files, written by the fixture writer and spliced chunk by chunk.

#include <cstdint>
#include <string>
#include <vector>

#include "png_fixture.h"

// Samples different in every position and channel, each 0..2^bit_depth-1.
std::vector<uint16_t> samples_for(int width, int height, int channels, int bit_depth);
// R, G, B for `entries` palette entries, all different.
std::vector<uint8_t> palette_for(int entries);
// A picture of that kind and size with those samples, and a full palette
// when it is indexed.
PngPicture picture_of(int color_type, int bit_depth, bool interlace, int width, int height);

// The 0xAARRGGBB words a truecolour or indexed picture must load as in the
// demo's format: 16-bit samples rounded to 8 bits, alpha in the top byte
// only where the file has an alpha channel, index past the palette black.
std::vector<uint32_t> expected_words(const PngPicture &picture);

// `data` as a zlib stream, as zTXt, iTXt and iCCP carry it.
std::string deflated(const std::string &data);

// Ancillary chunks of each kind the format defines, as bytes ready to be
// spliced in: text, compressed text, international text (compressed), an
// ICC profile, and a chunk no decoder knows.
std::string text_chunk(const std::string &keyword, const std::string &text);
std::string compressed_text_chunk(const std::string &keyword, const std::string &text);
std::string international_text_chunk(const std::string &keyword, const std::string &text);
std::string profile_chunk(const std::string &name, const std::string &profile);

// The file's chunks (each with its length, type and CRC), after the
// signature. A chunk that runs past the end throws std::runtime_error, or,
// with `stop_at_cut` (a damaged file), ends the list.
std::vector<std::string> chunks_of(const std::string &file, bool stop_at_cut = false);
// The big-endian 32-bit number at `at`: a chunk's length, the header's width.
uint32_t big_endian_at(const std::string &bytes, size_t at);
std::string type_of(const std::string &chunk);
// `chunk` spliced in before the first chunk of `type`.
std::string insert_before(const std::string &file, const char *type, const std::string &chunk);
std::string read_bytes(const std::string &path);

struct CorpusPicture {
    std::string path;
    PngPicture picture; // what the file holds
};
// Writes into `dir` every colour type with each of its bit depths, plain and
// interlaced, at sizes that leave some interlace passes empty; pictures with
// transparency and with indices past a short palette; and pictures wrapped
// in the ancillary chunks a loader passes over, well-formed or not.
std::vector<CorpusPicture> write_colour_corpus(const std::string &dir);

// Writes into `dir` files broken in their structure, checksums, compressed
// data or header; returns their paths.
std::vector<std::string> write_damaged_corpus(const std::string &dir);
