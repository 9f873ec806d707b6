#pragma once

#include <string>

#include <sys/types.h>
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

// A switched video mode outlives the process that switched it. The guard
// keeps a small watcher process with a connection of its own that puts the
// original mode back as soon as this process ends without having done so
// itself: a signal, std::terminate, a crash, even SIGKILL, also one sent to
// the whole process group (the watcher runs in a session of its own, and
// learns of the end from its socket). Nothing of it runs in a signal handler.
//
// The watcher also holds the screen's video mode for this run alone (an X
// selection, which the server frees when the watcher's connection closes):
// a second run started meanwhile would take the switched mode for the
// original one and leave it behind, so it is told the mode is taken.
class ModeGuard {
public:
    enum State {
        watching,   // ready: the mode is this run's to switch
        no_watcher, // no process, descriptor or connection for it: do not switch
        taken,      // another run holds the screen's video mode
    };

    ModeGuard(const std::string &display_name, int screen);
    // Tells the watcher that the mode is back, and waits for it to go.
    ~ModeGuard();

    ModeGuard(const ModeGuard &) = delete;
    ModeGuard &operator=(const ModeGuard &) = delete;

    State state() const { return current; }
    // The mode to put back, read once the screen is held (so no other run
    // can have switched it meanwhile); before it the watcher puts back nothing.
    // False when the watcher did not take it: do not switch.
    bool arm(const XF86VidModeModeInfo &original, int viewport_x, int viewport_y);

private:
    State current = no_watcher;
    int to_watcher = -1; // our end of the socket pair the watcher watches
};

// Switches `display` back to `mode` and the viewport to its place.
void restore_mode(Display *display, int screen, const XF86VidModeModeInfo &mode, int viewport_x, int viewport_y);
