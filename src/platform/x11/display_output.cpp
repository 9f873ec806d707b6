/*
 * Tries the full screen first and, when that yields null, opens a window on a new display
 * connection with a default WindowMode.
 */
#include "output.h"

#include "x11/connection.h"
#include "x11/fullscreen.h"
#include "x11/window.h"

std::unique_ptr<Output> open_display_output(const char *title, int width, int height, const Format &format,
                                            const Options &options)
{
    if (std::unique_ptr<Output> fullscreen = open_fullscreen_output(title, width, height, format, options))
        return fullscreen;
    return std::make_unique<X11Window>(open_display(), true, title, width, height, format, options.scale,
                                       WindowMode{});
}
