#pragma once

#include <cstdint>

// A pixel format: either direct colour (bits per pixel and channel masks) or
// 8-bit indexed colour. A plain copyable value.
class Format {
public:
    Format() = default;
    // 8-bit indexed colour; any other size is "unsupported bits per pixel".
    explicit Format(int bits);
    // Direct colour of 8, 16, 24 or 32 bits per pixel.
    Format(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0);

    int bits() const { return bits_; }
    int bytes() const { return bits_ / 8; }
    bool direct() const { return direct_; }
    bool indexed() const { return bits_ != 0 && !direct_; }
    uint32_t r() const { return r_; }
    uint32_t g() const { return g_; }
    uint32_t b() const { return b_; }
    uint32_t a() const { return a_; }

    bool operator==(const Format &other) const;
    bool operator!=(const Format &other) const { return !(*this == other); }

private:
    int bits_ = 0;
    bool direct_ = false;
    uint32_t r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

// 32-bit pixels 0x00RRGGBB, the top byte unused: the demo's pictures, and
// what a truecolour picture file is loaded as.
inline Format rgb32() { return Format(32, 0xff0000, 0xff00, 0xff, 0); }
