#pragma once

#include <functional>
#include <memory>

#include <X11/Xlib.h>

#include "platform/format.h"

// What the window and the full screen share of talking to the X server.

// One connection, shared by everything that shows the console's pictures:
// closed when the last of them lets go.
using DisplayConnection = std::shared_ptr<Display>;

// Opens the display that DISPLAY names ("Cannot open X display" when there
// is none). Should the server go away later, or refuse a request, the
// process ends with a one-line message and status 1 instead of hanging,
// dying silently or printing Xlib's report.
DisplayConnection open_display();

// The window whose disappearance the error messages put in plain words: an
// error about it means that another program destroyed it. 0 for none.
void name_window_in_errors(Window window);
// The same for a RENDER picture of that window, which the server frees with
// it. 0 for none.
void name_window_picture_in_errors(XID picture);

// Sends `requests` and waits for the server's answer, with protocol errors
// noted instead of ending the process: whether any was refused. For
// requests that may fairly fail, e.g. on a window of another client.
bool failed_quietly(Display *display, const std::function<void()> &requests);

// Ends the process at once, with status 1 and "error: the window was
// destroyed by another program".
[[noreturn]] void end_as_window_destroyed();

// The visual a window shows pictures with, and the pixel format to write
// for it: the screen's default one, or a TrueColor one where the default
// cannot be shown (choose_visual). An Error names the default visual and the
// reason when none can.
struct ScreenVisual {
    Visual *visual = nullptr;
    int depth = 0;
    Format format;
    bool is_default = true; // else a window needs a colormap of its own
};
ScreenVisual choose_screen_visual(Display *display, int screen);

// The title as both the old WM_NAME and the UTF-8 _NET_WM_NAME, which
// window managers prefer.
void set_utf8_title(Display *display, Window window, const char *title);

// Waits at most `timeout_ms` for the window to be mapped: whether it was. A
// window destroyed meanwhile ends the process (end_as_window_destroyed).
bool wait_until_mapped(Display *display, Window window, int timeout_ms);

// Reads what the server has sent, waiting up to `timeout_ms` for it (what
// was sent is flushed first, or its answer would never come): whether an
// event is now queued. A closed connection ends the process.
bool events_arrived(Display *display, int timeout_ms);

// Whether the event is a window manager's request to close the window.
bool is_close_request(Display *display, const XEvent &event);
