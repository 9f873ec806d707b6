#pragma once

#include <string>

// Which display the console's window goes to.
enum class DisplayChoice {
    automatic, // "display auto": Wayland in a Wayland session (WAYLAND_DISPLAY), else X11
    wayland,   // "display wayland": a native Wayland window or an error
    x11,       // "display x11": the X display, Xwayland's in a Wayland session
};

// The console's settings, from its option files, PTC_OPTIONS and option().
struct Options {
    bool headless = false;     // "headless": open no display at all
    std::string record;        // "record DIR": write every presented frame as DIR/NNNNNN.png
    long key_after = -1;       // "key N": a key is waiting once N frames were presented
    bool dga_pedantic = false; // "dga pedantic init": full screen may use a larger mode
    int fps = 0;               // "fps N": present at most N frames a second (0: unpaced)
    int scale = 1;             // "scale N": window N times larger
    bool scale_auto = false;   // "scale auto": the largest N that fits 85 % of the screen
    bool fullscreen = false;   // "fullscreen": the window covers the screen, for any user
    DisplayChoice display = DisplayChoice::automatic; // "display auto|wayland|x11"
};

// Applies one option ("name" or "name value"); returns whether it was understood.
bool apply_option(Options &options, const std::string &text);

// Applies every option of a text, separated by `separator` (';' or '\n').
// Blank entries and lines starting with '#' are skipped.
void apply_options(Options &options, const std::string &text, char separator);

// "/usr/share/ptc/ptc.conf", then "$HOME/.ptc.conf", then PTC_OPTIONS.
void read_option_sources(Options &options);
