#pragma once
// Reading and writing small PNG files for tests, straight through libpng.

#include <cstdint>
#include <string>
#include <vector>

struct PngFile {
    int width = 0, height = 0;
    int colour_type = 0; // as the PNG header numbers it: 2 RGB, 3 indexed, 6 RGBA …
    int bit_depth = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, alpha 0xff where the file has none
};

// Throws std::runtime_error when the file cannot be read.
PngFile read_png(const std::string &path);

// 8-bit RGB (colour type 2) from 0x00RRGGBB words; the top byte is dropped.
void write_png_rgb(const std::string &path, int width, int height, const std::vector<uint32_t> &pixels);
// 8-bit RGBA (colour type 6) from 0xAARRGGBB words.
void write_png_rgba(const std::string &path, int width, int height, const std::vector<uint32_t> &pixels);
