#pragma once

#include <X11/Xlib.h>

#include "x11/screen_area.h"

// The monitor a new window opens on (see monitor_choice.h), from the
// server's RandR 1.5 monitors; the whole screen where the server lists none
// or has no RandR 1.5.
ScreenArea start_monitor(Display *display, int screen);
