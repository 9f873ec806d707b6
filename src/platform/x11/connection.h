#pragma once

#include <X11/Xlib.h>

#include "platform/format.h"

// What the window and the full screen share of talking to the X server.

// Opens the display that DISPLAY names ("Cannot open X display" when there
// is none). Should the server go away later, the process ends with a
// one-line message and status 1 instead of hanging or dying silently.
Display *open_display();

// The pixel format to write for the screen's default visual. When it cannot
// be shown, the display is closed and an Error names the visual and the reason.
Format default_visual_format_or_close(Display *display, int screen);

// The title as both the old WM_NAME and the UTF-8 _NET_WM_NAME, which
// window managers prefer.
void set_utf8_title(Display *display, Window window, const char *title);

// Frames put before a window is on screen would be lost.
void wait_until_mapped(Display *display, Window window);

// Whether the event is a window manager's request to close the window.
bool is_close_request(Display *display, const XEvent &event);
