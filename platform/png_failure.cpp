#include "png_failure.h"

void keep_png_failure(png_structp png, png_const_charp message)
{
    auto *failure = static_cast<PngFailure *>(png_get_error_ptr(png));
    // Assigning can throw bad_alloc, which must not cross libpng's C frames.
    try {
        failure->reason = message ? message : "";
    } catch (...) {
        failure->reason.clear();
    }
    png_longjmp(png, 1);
}

void ignore_png_warning(png_structp, png_const_charp) {}
