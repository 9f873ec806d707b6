/*
 * Turns the command line into an exit status, or -1 when there is no argument to answer. Only the
 * first argument is looked at: the help and version texts go to standard output through one
 * checked writer, whose result becomes the status, and anything else is reported on standard
 * error.
 */
#include "platform/arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "printable.h"

namespace {

const char *const usage = R"(Usage: dorbo3 [--help | --version]

Plays the Plinket & Dorbo demo in a 320x200 window: a flight over the snow,
a rock fall and three red splashes, then it waits for a key. A key during the
flight ends the flight at the end of the current camera move.

The demo takes no arguments; it reads console options, one per line, from
  /usr/share/ptc/ptc.conf
  ~/.ptc.conf
and then from the environment variable PTC_OPTIONS, separated by ';'.
A later option wins; unknown options are ignored.

  headless            open no display; nothing is shown
  display auto        a Wayland window where WAYLAND_DISPLAY or WAYLAND_SOCKET
                      is set, else (or where that compositor cannot be used)
                      an X11 window on DISPLAY; the default
  display wayland     a Wayland window only
  display x11         an X11 window only
  record DIR          also write every frame as DIR/000001.png, DIR/000002.png, ...
  key N               act as if a key were pressed once N frames have been shown
  fps N               show at most N frames a second (1-1000; 0: as fast as it can)
  scale N             a window N times larger (1-16)
  scale auto          the largest whole scale that fits 85% of the screen
  fullscreen          fill the screen, the picture's shape kept

For example:  PTC_OPTIONS="fps 60;scale auto" dorbo3

It reads its pictures and cam.cor from the current folder.

Exit status: 0 after the final key or when the window is closed, 1 on an
error (one line on standard error), 2 for an argument it does not know.
)";

// Writes `text`; a write that fails (a full disk, a closed pipe) is one line.
int say(const char *text)
{
    // Standard output may be buffered, so a full disk can show only at the flush. A failed fputs
    // skips the flush, which leaves errno with the reason for the message below.
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "dorbo3: could not write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

// Returns -1 when there is nothing to answer, a value that cannot be mistaken for the statuses 0,
// 1 and 2. With `--version extra` it prints the version and returns 0, the second word unread.
int answer_arguments(int argc, char **argv)
{
    // Also covers an argc of 0, where argv[1] must not be read.
    if (argc < 2)
        return -1;
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))
        return say(usage);
    if (!std::strcmp(argv[1], "--version"))
        return say("dorbo3 " DORBO3_VERSION "\n");
    // Escaped like an option: an argument may carry a terminal's escapes.
    std::fprintf(stderr, "dorbo3: unknown argument '%s' (the demo takes none; see dorbo3 --help)\n",
                 printable(argv[1]).c_str());
    return 2;
}
