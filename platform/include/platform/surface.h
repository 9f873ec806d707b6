#pragma once

#include <cstdint>
#include <memory>

#include "platform/format.h"
#include "platform/palette.h"

// Anything a picture can be copied onto: a memory surface or the console.
class BaseSurface {
public:
    virtual ~BaseSurface() = default;

    // Pixel access bracket. lock() gives pixel (0, 0); rows are pitch() bytes apart.
    virtual void *lock() = 0;
    virtual void unlock() = 0;

    // Whole of this surface onto the whole of `surface`, in its format.
    virtual void copy(BaseSurface &surface) = 0;
    // Whole of the given picture onto the whole of this surface, converted
    // into this surface's format and stretched (nearest) where sizes differ.
    virtual void load(const void *pixels, int width, int height, int pitch, const Format &format,
                      const Palette &palette) = 0;

    virtual void palette(const Palette &palette) = 0;
    virtual const Palette &palette() const = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int pitch() const = 0;
    virtual const Format &format() const = 0;
};

// A picture in memory that reads as all 0 until something is written into
// it; pitch is exactly width × bytes.
class Surface : public BaseSurface {
public:
    Surface(int width, int height, const Format &format);
    // Destroying a locked surface is an error: it prints "error: surface is
    // still locked" and ends the process with status 1, as an Error reaching
    // the program's report would, but without throwing from a destructor.
    // While another error unwinds the stack it only prints the line.
    ~Surface() override;

    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    void *lock() override;
    void unlock() override;
    void copy(BaseSurface &surface) override;
    void load(const void *pixels, int width, int height, int pitch, const Format &format,
              const Palette &palette) override;
    void palette(const Palette &palette) override;
    const Palette &palette() const override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    int pitch() const override { return pitch_; }
    const Format &format() const override { return format_; }
    bool locked() const { return locked_; }

private:
    // Image::decode_into() writes every pixel in place: it takes the pixels
    // while the surface is as it was made (nothing written into it, nothing
    // lent out), otherwise null, and calls filled() once they hold the whole
    // picture. One that fails on the way calls nothing, and the surface then
    // still reads as all 0.
    friend class Image;
    uint8_t *unwritten_pixels() { return unwritten_ ? pixels_.get() : nullptr; }
    void filled() { unwritten_ = false; }

    // Most surfaces are filled whole right after they are made, so their
    // memory is cleared only when something looks at it first.
    void clear_if_unwritten();

    int width_, height_, pitch_;
    Format format_;
    Palette palette_;
    std::unique_ptr<uint8_t[]> pixels_;
    bool locked_ = false;
    bool unwritten_ = true; // reads as 0; the memory is not cleared yet
};
