#pragma once

#include <memory>

#include "platform/format.h"
#include "options.h"
#include "output.h"
#include "x11/connection.h"

// The whole screen, for a process with root rights on a server that offers
// both XFree86-DGA and XFree86-VidMode: the video mode is switched to one
// that fits the picture (exactly its size, or with "dga pedantic init" the
// nearest at least as large) and the picture is shown centred on black.
// Returns null when full screen is not to be had, so the caller opens a
// window instead, on the same connection. The original mode comes back
// however the process ends.
std::unique_ptr<Output> open_fullscreen_output(const DisplayConnection &connection, const char *title, int width,
                                               int height, const Format &console_format, const Options &options);
