#pragma once

#include "platform/format.h"

// The window's picture, converted and scaled to the window.

// Draws the whole source picture into the rectangle (x, y, w, h) of the
// destination picture, converted into the destination format and scaled by
// nearest sampling at pixel centres: the window's picture at whatever size
// the window has. At a whole-number scale each source pixel becomes an N×N
// block, which a 32-bit picture of the destination's format gets by plain
// replication, row by row, and a 32-bit picture of 8-bit channels into
// another 32-bit format (a 10-bit screen's, say) by the same after a
// conversion at its own size through per-channel tables learned from
// pixman; anything else goes through pixman. Both formats
// must satisfy pixman_handles() (pixman_format.h); pitches and addresses need no particular
// alignment. Stretching onto a surface samples differently, and why is told
// in convert.h.
void scale_picture(const void *source, int source_width, int source_height, int source_pitch,
                   const Format &source_format, void *destination, int destination_width, int destination_height,
                   int destination_pitch, const Format &destination_format, int x, int y, int w, int h);
