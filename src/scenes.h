#pragma once

#include "console.h"
#include "format.h"
#include "surface.h"

// The three scenes, each presenting its frames through `surface` and `console`.
void flight(Console &console, Surface &surface);
void rockfall(Console &console, Surface &surface, const Format &format);
void finale(Console &console, Surface &surface, const Format &format);
