#include "output.h"

#include "picture_fit.h"
#include "x11/connection.h"
#include "x11/desktop.h"
#include "x11/fullscreen.h"
#include "x11/monitor_choice.h"
#include "x11/monitors.h"
#include "x11/window.h"

std::unique_ptr<Output> open_x11_output(const char *title, int width, int height, const Format &format,
                                        const Options &options)
{
    // One connection for the probe, the full screen and the window: a bare
    // server resets when its last client leaves, and could refuse a second
    // connection opened right after the first was closed.
    DisplayConnection connection = open_display();
    if (std::unique_ptr<Output> fullscreen =
            open_fullscreen_output(connection, title, width, height, format, options))
        return fullscreen;
    Display *display = connection.get();
    // Sized for, and covering, the monitor it opens on: not the whole root
    // window where that spans several.
    const int screen = DefaultScreen(display);
    const ScreenArea monitor = start_monitor(display, screen);
    WindowMode mode;
    mode.cover_screen = options.fullscreen;
    mode.cover_area = monitor;
    int scale = options.scale;
    if (options.scale_auto) {
        const ScreenArea area = usable_part(monitor, usable_screen_area(display, screen));
        scale = auto_scale(area.width, area.height, width, height);
    }
    return std::make_unique<X11Window>(connection, title, width, height, format, scale, mode);
}
