#include "output.h"

#include "x11/connection.h"
#include "x11/desktop.h"
#include "x11/fullscreen.h"
#include "x11/window.h"

std::unique_ptr<Output> open_x11_output(const char *title, int width, int height, const Format &format,
                                        const Options &options)
{
    // One connection for the probe, the full screen and the window: a bare
    // server resets when its last client leaves, and could refuse a second
    // connection opened right after the first was closed.
    DisplayConnection connection = open_display();
    if (std::unique_ptr<Output> fullscreen = open_fullscreen_output(connection, title, width, height, format,
                                                                    options))
        return fullscreen;
    Display *display = connection.get();
    WindowMode mode;
    mode.cover_screen = options.fullscreen;
    int scale = options.scale;
    if (options.scale_auto)
        scale = auto_scale(usable_screen_area(display, DefaultScreen(display)), width, height);
    return std::make_unique<X11Window>(connection, title, width, height, format, scale, mode);
}
