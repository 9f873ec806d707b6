/*
 * Reads the server's monitors through RandR, lets monitor_at_start() pick one and returns its
 * rectangle, with an empty list standing for any failure on the way.
 */
#include "x11/monitors.h"

#include <vector>

#include <X11/extensions/Xrandr.h>

#include "x11/monitor_choice.h"

namespace {

std::vector<Monitor> read_monitors(Display *display, int screen)
{
    std::vector<Monitor> monitors;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // XRRGetMonitors() is a RandR 1.5 request, so the version is settled before it is sent.
    if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 5))
        return monitors;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo *listed = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    // A null list skips the loop and leaves the result empty, which becomes -1 in
    // monitor_at_start().
    for (int i = 0; listed && i < count; i++)
        monitors.push_back({listed[i].x, listed[i].y, listed[i].width, listed[i].height, listed[i].primary != 0});
    if (listed)
        XRRFreeMonitors(listed);
    return monitors;
}

} // namespace

ScreenArea start_monitor(Display *display, int screen)
{
    std::vector<Monitor> monitors = read_monitors(display, screen);
    int chosen = monitor_at_start(monitors);
    if (chosen < 0)
        return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const Monitor &m = monitors[static_cast<size_t>(chosen)];
    return {m.x, m.y, m.width, m.height};
}
