#pragma once

#include <X11/Xlib.h>

#include "x11/screen_area.h"

// What the desktop's window manager publishes and understands (the EWMH
// conventions), and what the program asks of it.

// Whether a window manager is running that puts a window in full screen
// when asked with _NET_WM_STATE_FULLSCREEN.
bool window_manager_offers_fullscreen(Display *display, int screen);

// The part of the screen windows may use: the current desktop's work area
// where the window manager publishes one (_NET_WORKAREA), else the screen.
ScreenArea usable_screen_area(Display *display, int screen);

// Asks for full screen from the start: for a window not yet mapped, the
// state is a property the window manager reads when it maps the window.
void ask_for_fullscreen(Display *display, Window window);

// No pointer over the window.
void hide_pointer(Display *display, Window window);
