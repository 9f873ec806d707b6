#pragma once

#include "format.h"
#include "palette.h"

// Copies the whole source picture onto the whole destination, converting
// from the source format to the destination format and stretching by
// nearest sampling when the sizes differ: destination column c takes source
// column (c × step) >> 16, step = (source width << 16) / destination width,
// and rows likewise.
//
// The conversion is chosen before any pixel is written, so a failure leaves
// the destination untouched:
//   "unsupported hermes pixel format conversion" - no conversion for the pair;
//   "hermes conversion failure" - the pair cannot be stretched, or bad sizes.
void convert_picture(const void *source, int source_width, int source_height, int source_pitch,
                     const Format &source_format, const Palette &palette,
                     void *destination, int width, int height, int pitch,
                     const Format &destination_format);
