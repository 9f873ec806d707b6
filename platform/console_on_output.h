#pragma once

#include <memory>

#include "output.h"
#include "platform/console.h"
#include "platform/format.h"

// Console::open(), but on `output` instead of the display the options
// choose (headless or not): for tests, which hand the console an output of
// their own that notes every call. The rest is as open() does it: the
// record folder, the pace, the picture all 0.
void open_console_on(Console &console, std::unique_ptr<Output> output, int width, int height,
                     const Format &format);
