/*
 * Finds pixman's code for a Format by search: each candidate code is expanded into the masks it
 * implies, and the first that equals the given Format, and that pixman accepts as both source and
 * destination, is returned. The yes-or-no check runs the same search, which walks the table afresh
 * on each call.
 */
#include "pixels/pixman_format.h"

#include <cstdint>

namespace {

// The direct formats handed to pixman: every 8-, 16-, 24- and 32-bit
// channel layout it reads and writes.
const pixman_format_code_t direct_codes[] = {
    PIXMAN_a8r8g8b8,    PIXMAN_x8r8g8b8,    PIXMAN_a8b8g8r8,    PIXMAN_x8b8g8r8,  PIXMAN_b8g8r8a8,
    PIXMAN_b8g8r8x8,    PIXMAN_r8g8b8a8,    PIXMAN_r8g8b8x8,    PIXMAN_x14r6g6b6, PIXMAN_x2r10g10b10,
    PIXMAN_a2r10g10b10, PIXMAN_x2b10g10r10, PIXMAN_a2b10g10r10, PIXMAN_r8g8b8,    PIXMAN_b8g8r8,
    PIXMAN_r5g6b5,      PIXMAN_b5g6r5,      PIXMAN_a1r5g5b5,    PIXMAN_x1r5g5b5,  PIXMAN_a1b5g5r5,
    PIXMAN_x1b5g5r5,    PIXMAN_a4r4g4b4,    PIXMAN_x4r4g4b4,    PIXMAN_a4b4g4r4,  PIXMAN_x4b4g4r4,
    PIXMAN_r3g3b2,      PIXMAN_b2g3r3,      PIXMAN_a2r2g2b2,    PIXMAN_a2b2g2r2,
};

// An absent channel gets mask 0 whatever its shift. Widths must stay below 32 for the shift to be
// defined; field(5, 11) gives 0x1f << 11, or 0xf800.
uint32_t field(int bits, int shift) { return bits ? ((uint32_t(1) << bits) - 1) << shift : 0; }

// The Format that a pixman code stands for.
Format format_of(pixman_format_code_t code)
{
    int bpp = PIXMAN_FORMAT_BPP(code);
    int a = PIXMAN_FORMAT_A(code), r = PIXMAN_FORMAT_R(code);
    int g = PIXMAN_FORMAT_G(code), b = PIXMAN_FORMAT_B(code);
    switch (PIXMAN_FORMAT_TYPE(code)) {
    case PIXMAN_TYPE_ARGB:
        return Format(bpp, field(r, g + b), field(g, b), field(b, 0), field(a, r + g + b));
    case PIXMAN_TYPE_ABGR:
        return Format(bpp, field(r, 0), field(g, r), field(b, r + g), field(a, r + g + b));
    case PIXMAN_TYPE_BGRA:
        // Channels are placed down from the top bit here, so unused bits fall at the bottom:
        // b8g8r8x8 puts blue at 32 - 8 = 24 and red at 8, leaving the low byte free.
        return Format(bpp, field(r, bpp - b - g - r), field(g, bpp - b - g), field(b, bpp - b),
                      field(a, bpp - b - g - r - a));
    default: // PIXMAN_TYPE_RGBA
        return Format(bpp, field(r, bpp - r), field(g, bpp - r - g), field(b, bpp - r - g - b),
                      field(a, bpp - r - g - b - a));
    }
}

} // namespace

pixman_format_code_t pixman_code_of(const Format &format)
{
    if (!format.direct())
        return pixman_format_code_t(0);
    for (pixman_format_code_t code : direct_codes)
        if (format_of(code) == format && pixman_format_supported_source(code) &&
            pixman_format_supported_destination(code))
            return code;
    return pixman_format_code_t(0);
}

bool pixman_handles(const Format &format) { return pixman_code_of(format) != 0; }
