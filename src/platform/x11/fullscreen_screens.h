#pragma once

#include <memory>

#include <X11/Xlib.h>

#include "platform/format.h"

// Where the picture goes once the video mode is switched: width × height
// centred in the mode_width × mode_height screen, the rest black.
class ScreenOutput {
public:
    virtual ~ScreenOutput() = default;
    virtual void show(const void *pixels, int width, int height, int pitch, const Format &format) = 0;
    // Takes the events that have arrived and tells what they asked for.
    virtual void poll(bool &key_released, bool &close_requested) = 0;
};

// DGA's own view of video memory; null where the server cannot map it.
std::unique_ptr<ScreenOutput> open_dga_screen(Display *display, int screen, int width, int height,
                                              int mode_width, int mode_height, const Format &format);

// A borderless window over the whole switched screen, holding the keyboard.
std::unique_ptr<ScreenOutput> open_window_screen(Display *display, int screen, const char *title, int width,
                                                 int height, int mode_width, int mode_height,
                                                 const Format &format);
