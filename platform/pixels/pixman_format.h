#pragma once

#include <memory>

#include <pixman.h>

#include "platform/format.h"

// What pixman is handed: its code for a format, and its pictures.

// pixman's code for a direct format: every 8-, 16-, 24- and 32-bit channel
// layout that pixman both reads and writes. 0 when it has none.
pixman_format_code_t pixman_code_of(const Format &format);

// Whether pixman can read and write pictures of this format: direct colour
// with contiguous channel masks laid out as pixman knows them (for example
// 32-bit 0x00RRGGBB or 0x00BBGGRR, 24-bit packed, 16-bit 565 or 555).
bool pixman_handles(const Format &format);

// A pixman picture, released when it goes.
struct PixmanImageRelease {
    void operator()(pixman_image_t *image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageRelease>;
