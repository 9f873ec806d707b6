#pragma once

#include <cstdint>

#include "platform/format.h"
#include "platform/palette.h"

// Copies the whole source picture onto the whole destination, converting
// from the source format to the destination format and stretching by
// nearest sampling when the sizes differ: destination column c takes source
// column (c × step) >> 16, step = (source width << 16) / destination width,
// and rows likewise.
//
// This is how a picture is stretched onto a surface, and the pictures the
// demo loads depend on it to the pixel: the truncated step falls short (a
// third is 0x5555), so even a three-times stretch gives blocks of uneven
// width. Scaling the window's picture (scale.h) samples pixel centres
// instead: there a viewer expects each pixel as an even N×N block at a
// whole-number scale, and the demo's frames never pass through it.
//
// Conversions: equal formats copy every pixel unchanged, all of its bits;
// an 8-bit indexed source goes through its palette (entries 0x00RRGGBB)
// into any direct format; between direct formats of 8, 16, 24 and 32 bits
// every channel layout that pixman knows is converted (0x00RRGGBB,
// 0xAARRGGBB, x8b8g8r8, r8g8b8 in three bytes, r5g6b5, x1r5g5b5, ...).
// Bits of a 32-bit destination that no mask covers are written as 0.
// Every pair may be stretched except a 24-bit source into another format,
// which has no stretching conversion and is refused when the sizes differ.
//
// The conversion is chosen before any pixel is written, so a failure leaves
// the destination untouched:
//   "unsupported hermes pixel format conversion" - no conversion for the pair;
//   "hermes conversion failure" - the pair cannot be stretched, bad sizes,
//   or no memory for the intermediate pictures.
void convert_picture(const void *source, int source_width, int source_height, int source_pitch,
                     const Format &source_format, const Palette &palette, void *destination, int width,
                     int height, int pitch, const Format &destination_format);
