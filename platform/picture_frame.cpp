#include "picture_frame.h"

#include <cstring>

#include "platform/error.h"
#include "pages.h"
#include "picture_pitch.h"
#include "pixels/convert.h"
#include "pixels/rows.h"

PictureFrame::PictureFrame(Output *output, int width, int height, const Format &format)
    : output(output), width_(width), height_(height), pitch_(picture_pitch(width, height, format)),
      format_(format)
{
    if (output)
        return;
    const size_t size = static_cast<size_t>(pitch_) * height;
    // Written whole soon after, by the first frame's load.
    own.reset(new_block_written_whole(size));
    if (!own)
        throw Error("could not allocate surface pixels");
    std::memset(own.get(), 0, size);
}

void PictureFrame::carry_picture(const Frame &from, const Frame &to) const
{
    copy_rows(from.pixels, from.pitch, to.pixels, to.pitch, static_cast<size_t>(width_) * format_.bytes(),
              height_);
}

void PictureFrame::take_writable_frame(bool keep)
{
    if (writable)
        return;
    Frame next;
    if (output) {
#ifndef NDEBUG
        check_shown_unwritten();
#endif
        next = lending.lent(output->acquire());
    } else {
        next = Frame{own.get(), pitch_, 0};
    }
    if (keep && frame.pixels && next.buffer != frame.buffer)
        carry_picture(frame, next);
    frame = next;
    writable = true;
}

void PictureFrame::load(const void *pixels, int width, int height, int pitch, const Format &format,
                        const Palette &palette)
{
    const Frame before = frame;
    const bool had_frame = writable;
    // The whole picture is new, so nothing of the old one comes along.
    take_writable_frame(false);
    // The usual frame, a picture of the console's own size and format,
    // takes the padding bits on its way in; any other gets them after.
    const bool as_it_is =
        pixels && format == format_ && format.bits() == 32 && width == width_ && height == height_;
    try {
        if (frame.padding && as_it_is)
            copy_pixels_setting(pixels, pitch, frame.pixels, frame.pitch, width_, height_, frame.padding);
        else
            convert_picture(pixels, width, height, pitch, format, palette, frame.pixels, width_, height_,
                            frame.pitch, format_);
    } catch (const Error &) {
        // A refused conversion wrote nothing: the picture stays as it was.
        if (!had_frame && before.pixels && before.buffer != frame.buffer)
            carry_picture(before, frame);
        throw;
    }
    if (frame.padding && !as_it_is)
        set_pixel_bits(frame.pixels, frame.pitch, width_, height_, frame.padding);
    padded = true;
}

void *PictureFrame::lock()
{
    if (locked)
        throw Error("surface is already locked");
    // Whoever locks may change only some pixels: the rest come along.
    take_writable_frame(true);
    locked = true;
    padded = false;
    return frame.pixels;
}

void PictureFrame::unlock()
{
    if (!locked)
        throw Error("surface is not locked");
    locked = false;
}

const Frame &PictureFrame::to_read()
{
    // Before the first frame the picture is all 0, like any new surface's.
    if (!frame.pixels)
        take_writable_frame(true);
    return frame;
}

const Frame &PictureFrame::to_present()
{
    if (locked)
        throw Error("surface is already locked");
    // Shown again with nothing written since: the picture comes along into
    // a frame of its own, as an output is never handed the same frame twice.
    take_writable_frame(true);
    if (!padded && frame.padding)
        set_pixel_bits(frame.pixels, frame.pitch, width_, height_, frame.padding);
    padded = true;
    return frame;
}

void PictureFrame::present()
{
    if (!output)
        return;
    lending.presented(frame);
#ifndef NDEBUG
    shown = frame;
    shown_sum = sum_of(frame);
#endif
    writable = false;
    output->present(frame);
}

#ifndef NDEBUG

uint64_t PictureFrame::sum_of(const Frame &of) const
{
    const size_t row_bytes = static_cast<size_t>(width_) * format_.bytes();
    uint64_t sum = 0xcbf29ce484222325u;
    for (int y = 0; y < height_; y++) {
        const auto *row = static_cast<const uint8_t *>(of.pixels) + static_cast<size_t>(y) * of.pitch;
        size_t x = 0;
        for (; x + 8 <= row_bytes; x += 8) {
            uint64_t word;
            std::memcpy(&word, row + x, 8);
            sum = (sum ^ word) * 0x100000001b3u;
        }
        for (; x < row_bytes; x++)
            sum = (sum ^ row[x]) * 0x100000001b3u;
    }
    return sum;
}

void PictureFrame::check_shown_unwritten() const
{
    assert((!shown.pixels || sum_of(shown) == shown_sum) &&
           "a presented frame written before it was lent again: the display may have been reading it");
}

#endif
