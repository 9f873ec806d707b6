#pragma once

#include <memory>

#include "options.h"
#include "platform/format.h"

// Where the console's frames go: a window or the whole screen.
class Output {
public:
    virtual ~Output() = default;
    // Shows a picture in the console's format. The display may go on reading
    // it after this returns when it lies in memory from free_picture_memory();
    // any other picture is taken before this returns.
    virtual void present(const void *pixels, int width, int height, int pitch, const Format &format) = 0;
    // Memory for the console's next picture (the size and format the output
    // was opened with, rows width × bytes apart) that the display has
    // finished reading, and that present() shows without a copy. It lasts as
    // long as the output; until the next present() it is the same memory.
    // Null where the output has none to offer, from the first call on.
    virtual void *free_picture_memory() { return nullptr; }
    // Whether a key event has arrived since the output was opened. With
    // `may_wait` (nothing was presented since the last call) it may wait a
    // few milliseconds for one, so a loop of calls sleeps instead of
    // spinning; otherwise it never blocks.
    virtual bool key(bool may_wait) = 0;
};

// The X11 output, on one connection to the display: full screen for root
// where the server allows, else a window (covering the screen with the
// "fullscreen" option). Throws Error("Cannot open X display") when there is none.
std::unique_ptr<Output> open_display_output(const char *title, int width, int height,
                                            const Format &format, const Options &options);
