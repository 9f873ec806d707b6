#include "wayland/window_buffers.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include <wayland-client.h>

#include "interrupt.h"
#include "pixels/pixman_format.h"
#include "pixels/rows.h"
#include "pixels/scale.h"
#include "platform/error.h"
#include "wayland/deadline.h"

namespace {

// A wait for a buffer the compositor still reads is sliced so that a
// signal's request to end is seen within this long.
constexpr int release_wait_ms = 100;
// A compositor that keeps every buffer this long (frozen, or never giving
// them back) is not waited for again until it gives one back: the frames in
// between are drawn into memory of the window's own and not shown, as for
// a hidden window, so the run keeps its time and still sees a close request
// or the final key.
constexpr int held_wait_ms = 500;

// Opaque black: some compositors read XRGB8888's padding byte as alpha.
constexpr uint32_t black_pixel = 0xff000000u;

void fill_black(ShmBuffer &buffer)
{
    auto *pixels = static_cast<uint32_t *>(buffer.pixels);
    std::fill(pixels, pixels + static_cast<size_t>(buffer.pitch / 4) * buffer.height, black_pixel);
}

} // namespace

WindowBuffers::WindowBuffers(WaylandConnection &connection, int width, int height, const Format &format)
    : connection(connection), width(width), height(height), format(format), xrgb(format == rgb32())
{
    if (!pixman_handles(format) && !xrgb)
        throw Error("the Wayland window cannot show pictures of the console's format");
    releases = wl_display_create_queue(connection.display);
    if (!releases)
        throw Error("could not make the Wayland window's event queue for its buffers");
    try {
        if (xrgb)
            pictures = std::make_unique<ShmBuffers>(connection.shm, releases, 2, width, height);
        else
            plain = std::make_unique<PlainFrameMemory>(width, height, format);
    } catch (...) {
        wl_event_queue_destroy(releases);
        throw;
    }
}

WindowBuffers::~WindowBuffers()
{
    // The queue outlives every buffer assigned to it.
    window.reset();
    pictures.reset();
    wl_event_queue_destroy(releases);
}

int WindowBuffers::free_buffer(const ShmBuffers &buffers, bool &held, bool may_wait)
{
    connection.handle_queued(releases);
    int index = buffers.free_buffer();
    if (index < 0 && (held || !may_wait)) {
        // Only what has come by now.
        connection.wait(0, releases);
        index = buffers.free_buffer();
    }
    if (index < 0 && !held && may_wait) {
        Deadline deadline(held_wait_ms);
        while ((index = buffers.free_buffer()) < 0 && !deadline.passed()) {
            connection.wait(deadline.left(release_wait_ms), releases);
            if (int signal = InterruptWatch::pending())
                throw Error::interrupted(signal);
        }
    }
    if (may_wait || index >= 0)
        held = index < 0;
    return index;
}

Frame WindowBuffers::lend(bool may_wait)
{
    if (!xrgb)
        return lending.lent(plain->frame());
    int index = free_buffer(*pictures, pictures_held, may_wait);
    Frame frame;
    if (index >= 0) {
        ShmBuffer &buffer = (*pictures)[index];
        frame.pixels = buffer.pixels;
        frame.pitch = buffer.pitch;
    } else {
        // A frame that cannot be shown as it is: made once it is needed.
        if (!unshown)
            unshown = std::make_unique<PlainFrameMemory>(width, height, format);
        index = unshown_frame;
        frame.pixels = unshown->frame().pixels;
        frame.pitch = unshown->frame().pitch;
    }
    frame.buffer = index;
    frame.padding = black_pixel;
    return lending.lent(frame);
}

void WindowBuffers::take_back(const Frame &frame) { lending.presented(frame); }

long WindowBuffers::layout_id(const DeviceLayout &layout)
{
    if (!same_layout(layout, border_layout)) {
        border_layout = layout;
        border_id++;
    }
    return border_id;
}

ShmBuffer *WindowBuffers::free_window_buffer(const DeviceLayout &layout, bool may_wait)
{
    if (!window || (*window)[0].width != layout.buffer_width || (*window)[0].height != layout.buffer_height) {
        window =
            std::make_unique<ShmBuffers>(connection.shm, releases, 2, layout.buffer_width, layout.buffer_height);
        window_held = false;
    }
    int index = free_buffer(*window, window_held, may_wait);
    return index >= 0 ? &(*window)[index] : nullptr;
}

ShmBuffer *WindowBuffers::show(int picture, const DeviceLayout &layout, bool may_wait)
{
    const void *pixels;
    int pitch;
    if (xrgb && picture == unshown_frame) {
        pixels = unshown->frame().pixels;
        pitch = unshown->frame().pitch;
    } else if (xrgb) {
        ShmBuffer &frame = (*pictures)[picture];
        // The compositor may have let go of it since it was last looked at.
        connection.handle_queued(releases);
        if (layout.buffer_width == width && layout.buffer_height == height && !frame.busy)
            return &frame;
        pixels = frame.pixels;
        pitch = frame.pitch;
    } else {
        Frame frame = plain->frame();
        pixels = frame.pixels;
        pitch = frame.pitch;
    }
    ShmBuffer *free = free_window_buffer(layout, may_wait);
    if (!free)
        return nullptr;
    ShmBuffer &buffer = *free;
    long id = layout_id(layout);
    if (buffer.drawn_layout != id) {
        // The border is drawn once for each buffer and layout.
        fill_black(buffer);
        buffer.drawn_layout = id;
    }
    const int scaled_width = layout.width, scaled_height = layout.height;
    scale_picture(pixels, width, height, pitch, format, buffer.pixels, buffer.width, buffer.height, buffer.pitch,
                  rgb32(), layout.x, layout.y, scaled_width, scaled_height);
    if (!xrgb)
        set_pixel_bits(static_cast<uint8_t *>(buffer.pixels) + static_cast<size_t>(buffer.pitch) * layout.y +
                           layout.x * 4,
                       buffer.pitch, scaled_width, scaled_height, black_pixel);
    return &buffer;
}

ShmBuffer *WindowBuffers::black(const DeviceLayout &layout)
{
    ShmBuffer *buffer = free_window_buffer(layout);
    if (buffer) {
        fill_black(*buffer);
        buffer->drawn_layout = -1;
    }
    return buffer;
}

void WindowBuffers::attached(ShmBuffer &buffer)
{
    assert(!buffer.busy && "a buffer attached while the compositor still reads it");
    buffer.busy = true;
}
