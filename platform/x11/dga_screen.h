#pragma once

#include <memory>

#include <X11/Xlib.h>

#include "output.h"

// DGA's own view of video memory, once the video mode is switched: the
// picture is written straight into it, centred in the mode_width ×
// mode_height screen, the rest black. A key counts when it is released.
// Null where the server cannot map video memory.
std::unique_ptr<Output> open_dga_screen(Display *display, int screen, int width, int height, int mode_width,
                                        int mode_height, const Format &format);
