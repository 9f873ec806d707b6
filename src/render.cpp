#include "render.h"

#include <cstdint>

namespace {

// Projected edges are kept only while they are finite and below 2^53 in
// size: then every later step fits a 64-bit integer exactly ((x - x1) * 128
// stays below 2^61), so even boxes far beyond 32 bits, or pixels 2^24 and
// more from their box's edge, get the exact index of the formula. Anything
// larger, or NaN, leaves the frame buffer alone.
const double edge_limit = 9007199254740992.0;   // 2^53

bool project(double edge, float offset, float zoom, int64_t &screen)
{
    double value = (static_cast<double>(offset) + edge) * static_cast<double>(zoom);
    if (!(value > -edge_limit && value < edge_limit))
        return false;
    screen = static_cast<int64_t>(value);   // toward zero
    return true;
}

// Walks q = (t * 128) / size for t, t + 1, t + 2 … without a division per
// step: the remainder is carried, so every q is exactly the quotient.
struct Stepper {
    int64_t q, r, size, dq, dr;

    Stepper(int64_t t, int64_t size_) : size(size_)
    {
        q = t * 128 / size;
        r = t * 128 % size;
        dq = 128 / size;
        dr = 128 % size;
    }
    void next()
    {
        q += dq;
        r += dr;
        if (r >= size) {
            r -= size;
            q++;
        }
    }
};

inline uint32_t blend(uint32_t down, uint32_t up, uint32_t sdw)
{
    uint32_t keep = 255 - sdw;
    uint32_t red = (((down >> 16) & 0xff) * sdw >> 8) + (((up >> 16) & 0xff) * keep >> 8);
    uint32_t green = (((down >> 8) & 0xff) * sdw >> 8) + (((up >> 8) & 0xff) * keep >> 8);
    uint32_t blue = ((down & 0xff) * sdw >> 8) + ((up & 0xff) * keep >> 8);
    return (red << 16) | (green << 8) | blue;
}

} // namespace

void affimg(const shmil &blick, float crx, float cry, float crz, uint32_t *pixel)
{
    int64_t x1, y1, x2, y2;
    if (!project(blick.x1, crx, crz, x1) || !project(blick.y1, cry, crz, y1) ||
        !project(blick.x2, crx, crz, x2) || !project(blick.y2, cry, crz, y2))
        return;
    const int64_t l = x2 - x1;
    const int64_t h = y2 - y1;
    if (l <= 0 || h <= 0)
        return;
    const int64_t x1b = x1 < 0 ? 0 : x1;
    const int64_t y1b = y1 < 0 ? 0 : y1;
    const int64_t x2b = x2 > 320 ? 320 : x2;
    const int64_t y2b = y2 > 200 ? 200 : y2;
    if (x1b >= x2b || y1b >= y2b)
        return;

    const int left = static_cast<int>(x1b);
    const int width = static_cast<int>(x2b - x1b);
    uint8_t column[320];
    Stepper across(x1b - x1, l);
    for (int i = 0; i < width; i++, across.next())
        column[i] = static_cast<uint8_t>(across.q);

    Stepper down(y1b - y1, h);
    for (int y = static_cast<int>(y1b); y < y2b; y++, down.next()) {
        const uint32_t *source = blick.dessin + down.q * 128;
        uint32_t *target = pixel + y * 320 + left;
        for (int i = 0; i < width; i++) {
            uint32_t up = source[column[i]];
            uint32_t sdw = up >> 24;
            if (sdw == 0)
                target[i] = up;
            else if (sdw != 255)
                target[i] = blend(target[i], up, sdw);
        }
    }
}
