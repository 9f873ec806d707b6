/*
 * Picks the window system for the display option and returns the output it opened. An explicit
 * choice is tried alone; the automatic one tries Wayland if the environment names it, then X11,
 * and an error after both carries both reasons.
 */
#include <cstdlib>
#include <string>

#include "output.h"
#include "platform/error.h"

namespace {

// A variable that is present but empty counts as not set.
bool set(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

} // namespace

std::unique_ptr<Output> open_display_output(const char *title, int width, int height, const Format &format,
                                            const Options &options)
{
    switch (options.display) {
    case DisplayChoice::x11:
        return open_x11_output(title, width, height, format, options);
    case DisplayChoice::wayland:
        try {
            return open_wayland_output(title, width, height, format, options);
        } catch (const Error &error) {
            throw Error(std::string("Cannot open Wayland display: ") + error.message());
        }
    case DisplayChoice::automatic:
        break;
    }
    if (!set("WAYLAND_DISPLAY") && !set("WAYLAND_SOCKET"))
        return open_x11_output(title, width, height, format, options);
    // Nothing has been shown when the Wayland output refuses, so X11 (most
    // likely Xwayland of the same session) may still take the run.
    std::string wayland_failure;
    try {
        return open_wayland_output(title, width, height, format, options);
    } catch (const Error &error) {
        // Copied out because the caught error, which owns this text, is gone once the handler
        // ends.
        wayland_failure = error.message();
    }
    // Reached only after Wayland failed, so the message can give that reason too.
    if (!set("DISPLAY"))
        throw Error("Cannot open X display (DISPLAY is not set), nor Wayland display: " + wayland_failure);
    try {
        return open_x11_output(title, width, height, format, options);
    } catch (const Error &error) {
        throw Error(std::string(error.message()) + ", nor Wayland display: " + wayland_failure);
    }
}
