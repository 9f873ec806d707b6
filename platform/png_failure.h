#pragma once

#include <string>

#include <png.h>

// What the decoder and the recorder's encoder share of libpng's way of
// failing: it calls an error handler that must not return, and the handler
// leaves by longjmp to the setjmp of the failed call, keeping libpng's
// reason for the one-line message.
struct PngFailure {
    std::string reason;

    std::string text() const { return reason.empty() ? "unknown libpng error" : reason; }
};

// libpng's error handler, for a png struct whose error pointer is a PngFailure.
[[noreturn]] void keep_png_failure(png_structp png, png_const_charp message);

// Nothing libpng warns of changes the outcome, and the program prints nothing.
void ignore_png_warning(png_structp png, png_const_charp message);
