#pragma once

#include <vector>

// How much of the screen a window may take, in plain numbers so the choices
// can be made (and tested) without a server.

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The part of a screen_width × screen_height screen that windows may use:
// the current desktop's work area where the window manager publishes one
// (_NET_WORKAREA: x, y, width, height for each desktop in turn), clipped to
// the screen; the whole screen where it publishes none, or one that leaves
// nothing. A current desktop beyond the list takes the first one's.
ScreenArea usable_area(int screen_width, int screen_height, const std::vector<long> &work_areas,
                       long current_desktop);
