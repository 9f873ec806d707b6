#pragma once

#include <memory>

#include "platform/format.h"
#include "options.h"

// Where the console's frames go: a window or the whole screen.
class Output {
public:
    virtual ~Output() = default;
    // Shows a picture in the console's format and returns once the display has it.
    virtual void present(const void *pixels, int width, int height, int pitch, const Format &format) = 0;
    // Memory for the console's picture (the size and format the output was
    // opened with, cleared, rows width × bytes apart) that present() can
    // show without copying it; it lasts as long as the output. Null where
    // the output has none to offer.
    virtual void *picture_memory() { return nullptr; }
    // A second memory like picture_memory(), for the next frame while the
    // display still reads the one presented last; null where there is none.
    // present() of either returns once the display has it, but may leave it
    // being read: while being_read() says so, it must not be written, and
    // wait_until_read() waits for that to end. Present the other meanwhile.
    virtual void *spare_picture_memory() { return nullptr; }
    virtual bool being_read(const void *memory) { (void)memory; return false; }
    virtual void wait_until_read(const void *memory) { (void)memory; }
    // Whether a key event has arrived since the output was opened; never blocks.
    virtual bool key() = 0;
};

// The X11 output; throws Error("Cannot open X display") when there is none.
std::unique_ptr<Output> open_display_output(const char *title, int width, int height,
                                            const Format &format, const Options &options);
