#include "platform/surface.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "pixels/convert.h"
#include "platform/error.h"
#include "pages.h"

namespace {

// Bytes a row, checked against the size the surface's pixels may have.
int pitch_for(int width, int height, const Format &format)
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

} // namespace

Surface::Surface(int width, int height, const Format &format)
    : width_(width), height_(height), pitch_(pitch_for(width, height, format)), format_(format)
{
    size_t size = static_cast<size_t>(pitch_) * height;
    // Written whole soon after it is made, by a load or a clear.
    owned_.reset(new_block_written_whole(size));
    if (!owned_)
        throw Error("could not allocate surface pixels");
    pixels_ = owned_.get();
}

Surface::Surface(int width, int height, const Format &format, void *pixels)
    : width_(width), height_(height), pitch_(pitch_for(width, height, format)), format_(format),
      pixels_(static_cast<uint8_t *>(pixels)), unwritten_(false)
{
}

Surface::~Surface() noexcept(false)
{
    if (!locked_)
        return;
    // Throwing now would end the process in std::terminate.
    if (std::uncaught_exceptions() > 0) {
        std::fprintf(stderr, "error: surface is still locked\n");
        return;
    }
    throw Error("surface is still locked");
}

void Surface::clear_if_unwritten()
{
    if (!unwritten_)
        return;
    std::memset(pixels_, 0, static_cast<size_t>(pitch_) * height_);
    unwritten_ = false;
}

void *Surface::lock()
{
    if (locked_)
        throw Error("surface is already locked");
    clear_if_unwritten();
    locked_ = true;
    return pixels_;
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
    surface.load(pixels_, width_, height_, pitch_, format_, palette_);
}

void Surface::load(const void *pixels, int width, int height, int pitch,
                   const Format &format, const Palette &palette)
{
    // Every pixel is written, or none when the conversion is refused.
    convert_picture(pixels, width, height, pitch, format, palette,
                    pixels_, width_, height_, pitch_, format_);
    unwritten_ = false;
}

void Surface::palette(const Palette &palette) { palette_ = palette; }

const Palette &Surface::palette() const { return palette_; }
