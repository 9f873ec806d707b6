#pragma once

#include <string>

#include "platform/format.h"

// Writes every presented frame as DIR/000001.png, DIR/000002.png, …:
// 8-bit RGB, the red, green and blue of each pixel, its top byte dropped.
class Recorder {
public:
    // Creates DIR (and its parents) when missing.
    explicit Recorder(const std::string &directory);

    void write(const void *pixels, int width, int height, int pitch, const Format &format);

private:
    std::string directory;
    long frames = 0;
};

// Writes an 8-bit RGB PNG from 0x00RRGGBB words, `pitch` words per row.
void write_rgb_png(const std::string &path, const uint32_t *pixels, int width, int height, int pitch);
