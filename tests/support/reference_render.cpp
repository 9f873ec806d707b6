/*
 * Each corner goes through project, and one failure there returns before a pixel is touched. The
 * surviving box is walked in frame coordinates, and each pixel is scaled back to a word of the 128
 * by 128 picture, whose top byte picks how it lands.
 */
#include "reference_render.h"

#include <cmath>
#include <initializer_list>

namespace {

typedef __int128 wide;

// Leaves screen unset on failure. Keeping results below 2^62 lets two of them be subtracted in 64
// bits.
bool project(double edge, float offset, float zoom, int64_t &screen)
{
    double value = (static_cast<double>(offset) + edge) * static_cast<double>(zoom);
    if (!std::isfinite(value) || std::fabs(value) >= 4611686018427387904.0) // 2^62
        return false;
    screen = static_cast<int64_t>(std::trunc(value));
    return true;
}

uint32_t channel(uint32_t word, int shift) { return (word >> shift) & 0xff; }

} // namespace

void reference_affimg(const shmil &blick, float crx, float cry, float crz, uint32_t *pixel)
{
    int64_t x1, y1, x2, y2;
    if (!project(blick.x1, crx, crz, x1) || !project(blick.y1, cry, crz, y1) ||
        !project(blick.x2, crx, crz, x2) || !project(blick.y2, cry, crz, y2))
        return;
    // A flat or reversed box gives l or h of zero or less, but then the loops never run, so
    // nothing is divided by zero.
    int64_t l = x2 - x1;
    int64_t h = y2 - y1;
    int64_t x1b = x1 < 0 ? 0 : x1;
    int64_t y1b = y1 < 0 ? 0 : y1;
    if (x2 > 320)
        x2 = 320;
    if (y2 > 200)
        y2 = 200;
    for (int64_t y = y1b; y < y2; y++) {
        for (int64_t x = x1b; x < x2; x++) {
            // With x1 = -64 and x2 = 64, the pixel at x = 0 reads column 64.
            int64_t column = static_cast<int64_t>((static_cast<wide>(x - x1) * 128) / l);
            int64_t row = static_cast<int64_t>((static_cast<wide>(y - y1) * 128) / h);
            uint32_t pix_up = blick.dessin[row * 128 + column];
            uint32_t sdw = pix_up >> 24;
            uint32_t &pix_down = pixel[x + y * 320];
            if (sdw == 255)
                continue;
            if (sdw == 0) {
                pix_down = pix_up;
                continue;
            }
            // With sdw 128, 200 under 100 gives 100 + 49 = 149.
            uint32_t out = 0;
            for (int shift : {16, 8, 0}) {
                uint32_t bg = channel(pix_down, shift);
                uint32_t sp = channel(pix_up, shift);
                out |= ((bg * sdw) / 256 + (sp * (255 - sdw)) / 256) << shift;
            }
            pix_down = out;
        }
    }
}
