#pragma once

#include <string>

#include <sys/types.h>
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

// A switched video mode outlives the process that switched it. The guard
// keeps a small child process with a connection of its own that puts the
// original mode back as soon as this process ends without having done so
// itself: a signal, std::terminate, a crash, even SIGKILL. Nothing of it
// runs in a signal handler.
class ModeGuard {
public:
    ModeGuard(const std::string &display_name, int screen, const XF86VidModeModeInfo &original,
              int viewport_x, int viewport_y);
    // Tells the child that the mode is back, and waits for it.
    ~ModeGuard();

    ModeGuard(const ModeGuard &) = delete;
    ModeGuard &operator=(const ModeGuard &) = delete;

private:
    pid_t child = -1;
    int to_child = -1;   // our end of the socket pair the child watches
};

// Switches `display` back to `mode` and the viewport to its place.
void restore_mode(Display *display, int screen, const XF86VidModeModeInfo &mode, int viewport_x,
                  int viewport_y);
