#include "platform/surface.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "pixels/convert.h"
#include "platform/error.h"
#include "pages.h"
#include "picture_pitch.h"

int picture_pitch(int width, int height, const Format &format)
{
    if (width <= 0 || height <= 0)
        throw Error("zero surface size");
    long long pitch = static_cast<long long>(width) * format.bytes();
    long long size = pitch * height;
    if (format.bytes() == 0 || pitch > std::numeric_limits<int>::max() ||
        size > static_cast<long long>(std::numeric_limits<int>::max()))
        throw Error("could not allocate surface pixels");
    return static_cast<int>(pitch);
}

Surface::Surface(int width, int height, const Format &format)
    : width_(width), height_(height), pitch_(picture_pitch(width, height, format)), format_(format)
{
    size_t size = static_cast<size_t>(pitch_) * height;
    // Written whole soon after it is made, by a load or a clear.
    pixels_.reset(new_block_written_whole(size));
    if (!pixels_)
        throw Error("could not allocate surface pixels");
}

Surface::~Surface()
{
    if (!locked_)
        return;
    // A destructor that throws ends the process in std::terminate wherever
    // it runs during an unwind, and is easy to get wrong in every class that
    // holds one. The line and the status are the ones an Error thrown here
    // would have ended the run with; while another error unwinds the stack,
    // that error is the one to end it, so only the line is printed.
    if (std::uncaught_exceptions() > 0) {
        std::fprintf(stderr, "error: surface is still locked\n");
        return;
    }
    Error("surface is still locked").report();
}

void Surface::clear_if_unwritten()
{
    if (!unwritten_)
        return;
    std::memset(pixels_.get(), 0, static_cast<size_t>(pitch_) * height_);
    unwritten_ = false;
}

void *Surface::lock()
{
    if (locked_)
        throw Error("surface is already locked");
    clear_if_unwritten();
    locked_ = true;
    return pixels_.get();
}

void Surface::unlock()
{
    if (!locked_)
        throw Error("surface is not locked");
    locked_ = false;
}

void Surface::copy(BaseSurface &surface)
{
    clear_if_unwritten();
    surface.load(pixels_.get(), width_, height_, pitch_, format_, palette_);
}

void Surface::load(const void *pixels, int width, int height, int pitch, const Format &format,
                   const Palette &palette)
{
    // Every pixel is written, or none when the conversion is refused.
    convert_picture(pixels, width, height, pitch, format, palette, pixels_.get(), width_, height_, pitch_,
                    format_);
    unwritten_ = false;
}

void Surface::palette(const Palette &palette) { palette_ = palette; }

const Palette &Surface::palette() const { return palette_; }
