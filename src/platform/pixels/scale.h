#pragma once

#include "platform/format.h"

// Direct-colour pictures converted and scaled through pixman.

// Whether pixman can read and write pictures of this format: direct colour
// with contiguous channel masks laid out as pixman knows them (for example
// 32-bit 0x00RRGGBB or 0x00BBGGRR, 24-bit packed, 16-bit 565 or 555).
bool pixman_handles(const Format &format);

// Draws the whole source picture into the rectangle (x, y, w, h) of the
// destination picture, converted into the destination format and scaled by
// nearest sampling at pixel centres (each source pixel an N×N block when the
// rectangle is N times the source). Both formats must satisfy
// pixman_handles(); pitches and addresses need no particular alignment.
void pixman_blit(const void *source, int source_width, int source_height, int source_pitch,
                 const Format &source_format,
                 void *destination, int destination_width, int destination_height,
                 int destination_pitch, const Format &destination_format,
                 int x, int y, int w, int h);
