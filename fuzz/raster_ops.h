#pragma once

#include <cstdint>
#include <cstring>

#include "fuzz_input.h"

// One call of a raster primitive as the raster fuzz target reads it.
//
// code bits 0-2: the function (the Function list below);
//      bit 3: coordinates are the low 16 bits, sign-extended (near the
//             screen and a little beyond), else the whole 32-bit values;
//      bit 4: delta is the 32 bits read as a float (NaN, infinities,
//             subnormals...), else the low 16 bits, signed, over 4096;
//      bit 5: draw into buffers guarded at the start instead of the end.
struct RasterOp {
    enum Function { putpixel, putpixelc, box, line, linec, linedeltac, linecolorc, linecrgb };
    enum Bits { small = 8, raw_delta = 16, guard_start = 32 };

    uint8_t code = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t color = 0;
    uint32_t delta = 0;

    Function function() const { return static_cast<Function>(code & 7); }
    int coordinate(int32_t value) const
    {
        return (code & small) ? static_cast<int16_t>(static_cast<uint16_t>(value)) : value;
    }
    float slope() const
    {
        if (code & raw_delta) {
            float f;
            std::memcpy(&f, &delta, sizeof f);
            return f;
        }
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(delta))) / 4096.0f;
    }

    static RasterOp read(FuzzInput &in)
    {
        RasterOp op;
        op.code = in.take<uint8_t>();
        op.x1 = in.take<int32_t>();
        op.y1 = in.take<int32_t>();
        op.x2 = in.take<int32_t>();
        op.y2 = in.take<int32_t>();
        op.color = in.take<uint32_t>();
        op.delta = in.take<uint32_t>();
        return op;
    }

    template <class Bytes>
    void write(Bytes &out) const
    {
        put_field(out, code);
        put_field(out, x1);
        put_field(out, y1);
        put_field(out, x2);
        put_field(out, y2);
        put_field(out, color);
        put_field(out, delta);
    }
};
