#include "x11/desktop.h"

#include <vector>

#include <X11/Xatom.h>

#include "x11/connection.h"

namespace {

// A property of 32-bit items of the given type; empty where there is none
// or it is of another kind.
std::vector<long> read_property(Display *display, Window window, const char *name, Atom type)
{
    std::vector<long> values;
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual_type,
                           &actual_format, &count, &after, &data) == Success &&
        actual_type == type && actual_format == 32 && data) {
        // Xlib hands 32-bit items over as longs.
        const long *items = reinterpret_cast<const long *>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

// The window a running window manager names as its own (EWMH's check
// window): on the root, and on itself. None where there is no such window,
// or only one left behind by a window manager that has gone.
Window supporting_window(Display *display, Window root)
{
    std::vector<long> on_root = read_property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (on_root.size() != 1)
        return None;
    Window check = static_cast<Window>(on_root[0]);
    std::vector<long> on_check;
    bool gone = failed_quietly(
        display, [&] { on_check = read_property(display, check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW); });
    return !gone && on_check.size() == 1 && static_cast<Window>(on_check[0]) == check ? check : None;
}

} // namespace

bool window_manager_offers_fullscreen(Display *display, int screen)
{
    Window root = RootWindow(display, screen);
    if (supporting_window(display, root) == None)
        return false;
    Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    for (long atom : read_property(display, root, "_NET_SUPPORTED", XA_ATOM))
        if (static_cast<Atom>(atom) == fullscreen)
            return true;
    return false;
}

ScreenArea usable_screen_area(Display *display, int screen)
{
    Window root = RootWindow(display, screen);
    std::vector<long> desktop = read_property(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    return usable_area(DisplayWidth(display, screen), DisplayHeight(display, screen),
                       read_property(display, root, "_NET_WORKAREA", XA_CARDINAL),
                       desktop.empty() ? 0 : desktop[0]);
}

void ask_for_fullscreen(Display *display, Window window)
{
    Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&fullscreen), 1);
}

void hide_pointer(Display *display, Window window)
{
    // A cursor of one pixel that its mask leaves out.
    static char nothing[1] = {0};
    Pixmap blank = XCreateBitmapFromData(display, window, nothing, 1, 1);
    XColor black{};
    Cursor invisible = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XDefineCursor(display, window, invisible);
    // The window holds on to the cursor; the server frees both with it.
    XFreeCursor(display, invisible);
    XFreePixmap(display, blank);
}
