#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "sprite.h"

// A sprite record, a camera and a background as the renderer fuzz target
// reads them.
//
// mode bit 0: the box edges are the 64 bits read as doubles (NaN,
//             infinities, subnormals...), else the low 32 bits, signed, over 64;
//      bit 1: the camera values are the 32 bits read as floats, else the
//             low 16 bits, signed, over 16 (offsets) and unsigned over 4096 (zoom);
//      bit 2: draw into a frame buffer guarded at the start instead of the end.
// Then the box (x1, y1, x2, y2), the camera (crx, cry, crz), the background
// word, and up to 64 picture words that the 128 × 128 picture is tiled with
// (none: a pattern that holds every transparency value).
struct RendererInput {
    uint8_t mode = 0;
    uint64_t box[4] = {};
    uint32_t camera[3] = {};
    uint32_t background = 0;
    std::vector<uint32_t> palette;

    double x1, y1, x2, y2;
    float crx, cry, crz;

    bool guard_start() const { return mode & 4; }

    static RendererInput read(FuzzInput &in)
    {
        RendererInput r;
        r.mode = in.take<uint8_t>();
        for (uint64_t &edge : r.box)
            edge = in.take<uint64_t>();
        for (uint32_t &value : r.camera)
            value = in.take<uint32_t>();
        r.background = in.take<uint32_t>();
        while (!in.empty() && r.palette.size() < 64)
            r.palette.push_back(in.take<uint32_t>());
        r.decode();
        return r;
    }

    template <class Bytes>
    void write(Bytes &out) const
    {
        put_field(out, mode);
        for (uint64_t edge : box)
            put_field(out, edge);
        for (uint32_t value : camera)
            put_field(out, value);
        put_field(out, background);
        for (uint32_t word : palette)
            put_field(out, word);
    }

    void fill(shmil &record) const
    {
        record.x1 = x1;
        record.y1 = y1;
        record.x2 = x2;
        record.y2 = y2;
        record.next = nullptr;
        for (uint32_t i = 0; i < 16384; i++) {
            if (palette.empty())
                record.dessin[i] = ((i * 37u) & 0xffu) << 24 | ((i * 2654435761u) & 0xffffffu);
            else
                record.dessin[i] = palette[(i + (i >> 7) * 7) % palette.size()];
        }
    }

private:
    void decode()
    {
        double *edges[4] = {&x1, &y1, &x2, &y2};
        for (int i = 0; i < 4; i++) {
            if (mode & 1)
                std::memcpy(edges[i], &box[i], sizeof(double));
            else
                *edges[i] = static_cast<int32_t>(static_cast<uint32_t>(box[i])) / 64.0;
        }
        float *values[3] = {&crx, &cry, &crz};
        for (int i = 0; i < 3; i++) {
            if (mode & 2)
                std::memcpy(values[i], &camera[i], sizeof(float));
            else if (i < 2)
                *values[i] = static_cast<int16_t>(static_cast<uint16_t>(camera[i])) / 16.0f;
            else
                *values[i] = static_cast<uint16_t>(camera[i]) / 4096.0f;
        }
    }
};
