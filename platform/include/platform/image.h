#pragma once

#include <memory>

#include "platform/format.h"
#include "platform/palette.h"
#include "platform/surface.h"

// A picture read whole from a PNG file: 24-bit truecolour, 32-bit
// truecolour with alpha in the top byte, or 8-bit indexed with a palette.
class Image {
public:
    // Reads and decodes the whole file; throws Error, and then no image exists.
    explicit Image(const char *filename);
    ~Image();

    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    // The whole picture onto the whole surface, in the surface's format;
    // for an indexed picture the surface's palette becomes the image's.
    void copy(BaseSurface &surface) const;

    // The picture of a file onto the whole surface: the result, the errors
    // and the surface left alone by every one of them, all as an Image of
    // the file copied onto it. Faster where it can be: a new Surface
    // (nothing written into it yet) of the picture's size in the rgb32()
    // format takes a truecolour picture straight from the decoder, with no
    // picture in between.
    static void decode_into(const char *filename, Surface &surface);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    const Format &format() const { return format_; }
    const Palette &palette() const { return palette_; }
    bool indexed() const { return indexed_; }
    const unsigned char *pixels() const { return pixels_.get(); }

private:
    // Decodes straight into `in_place` where it may; the image then holds
    // no picture of its own.
    Image(const char *filename, Surface *in_place);

    int width_ = 0, height_ = 0, pitch_ = 0;
    Format format_;
    Palette palette_;
    bool indexed_ = false;
    bool in_place_ = false;
    std::unique_ptr<unsigned char[]> pixels_;
};
