#pragma once

#include <vector>

#include "x11/screen_area.h"

// Which of the server's monitors a window opens on, in plain numbers so the
// choice can be made (and tested) without a server.

// A monitor as RandR lists it: a rectangle of the root window.
struct Monitor {
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

// The monitor a new window opens on: the one that holds the primary
// monitor's top-left corner (the first listed where none is primary), the
// smallest of them where several do, as where a server keeps a monitor of
// its own over the whole screen beside the real ones. -1 where there are
// no monitors of any size; then the whole screen is the window's.
int monitor_at_start(const std::vector<Monitor> &monitors);

// The part of the monitor that windows may use: its overlap with the
// desktop's work area (which spans every monitor), or the whole monitor
// where they do not overlap.
ScreenArea usable_part(const ScreenArea &monitor, const ScreenArea &work_area);
