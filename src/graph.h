#pragma once

#include <cstdint>

#include "platform/format.h"
#include "platform/surface.h"

// Fills `surface` with the picture of a PNG file, converted into the
// surface's own format; `format` does not change the result. On any Error
// the surface is left as it was.
void loadpng(const char *filename, Surface &surface, Format format);
void loadpng(const char *filename, Surface &surface);

// Raster primitives on a 320 × 200 frame buffer of 32-bit words,
// pixel (x, y) at word x + y*320.
void putpixel(int x, int y, uint32_t *buffer, uint32_t c);
void putpixelc(int x, int y, uint32_t *buffer, uint32_t c);
void box(int x1, int y1, int x2, int y2, uint32_t *pixel, uint32_t color);

void line(int x1, int y1, int x2, int y2, uint32_t *buffer);
void linec(int x1, int y1, int x2, int y2, uint32_t *buffer, uint32_t color);
void linedeltac(int x1, int y1, int x2, int y2, uint32_t *buffer, uint32_t color, float delta);
void linecolorc(int x1, int y1, int x2, int y2, uint32_t *buffer, uint32_t color);
uint32_t calculcolor(uint32_t color2, uint32_t color3, uint32_t color4, uint32_t color);
void linecrgb(int x1, int y1, int x2, int y2, unsigned char *tabred, unsigned char *tabgreen,
              unsigned char *tabblue, unsigned char red, unsigned char green, unsigned char blue);
