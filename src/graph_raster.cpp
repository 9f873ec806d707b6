#include "graph.h"

// putpixel has no clipping by contract: callers keep to 0..319 × 0..199.
// A pixel given outside that area is dropped rather than stored at word
// x + y*320: that word either lies outside the buffer, or on another row
// (x = 330 would land at column 10 of the next row) where it is a stray dot
// nobody asked for. Two unsigned comparisons are as cheap as a test of the
// word index, and this way `line` draws exactly the pixels of `linec`.
void putpixel(int x, int y, uint32_t *buffer, uint32_t c)
{
    if (static_cast<unsigned>(x) < 320u && static_cast<unsigned>(y) < 200u)
        buffer[x + y * 320] = c;
}

void putpixelc(int x, int y, uint32_t *buffer, uint32_t c)
{
    if (x <= 319 && y <= 199 && x >= 0 && y >= 0)
        buffer[x + y * 320] = c;
}

void box(int x1, int y1, int x2, int y2, uint32_t *pixel, uint32_t color)
{
    if (x1 > 319 || y1 > 199)
        return;
    if (x2 > 319)
        x2 = 319;
    if (x1 < 0)
        x1 = 0;
    if (y2 > 199)
        y2 = 199;
    if (y1 < 0)
        y1 = 0;

    // Corners are not reordered: a box given backwards is empty.
    int offset = x1 + y1 * 320;
    int offsetx = offset;
    for (int y = y1; y <= y2; y++) {
        for (int x = x1; x <= x2; x++) {
            pixel[offsetx] = color;
            offsetx++;
        }
        offset += 320;
        offsetx = offset;
    }
}
