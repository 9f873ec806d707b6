#pragma once

#include <optional>

#include "assets.h"
#include "campath.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/surface.h"

// The camera flies along the keyframes, 100 frames each, over the sky, the
// character, the fly and the snow. A key waiting before a keyframe ends it.
// The last frame stays in `surface`.
void flight(Console &console, Surface &surface, Assets &assets, movptr p2);

// "rock.png" slides down over the last frame of the flight, saved in
// `screen`; `rocher` holds the rock. Both are made here and kept by the caller.
void rockfall(Console &console, Surface &surface, std::optional<Surface> &rocher,
              std::optional<Surface> &screen, const Format &format);

// "sang1.png" to "sang3.png" paint red over the picture, one after another,
// loaded in turn into `sang`, made here and kept by the caller.
void finale(Console &console, Surface &surface, std::optional<Surface> &sang, const Format &format);
