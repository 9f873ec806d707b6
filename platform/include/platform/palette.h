#pragma once

#include <cstdint>

// 256 colours 0x00RRGGBB for 8-bit indexed pixels; a new palette is all 0.
class Palette {
public:
    Palette() = default;
    explicit Palette(const uint32_t *colours) { load(colours); }

    void load(const uint32_t *colours)
    {
        for (int i = 0; i < 256; i++)
            entries[i] = colours[i];
    }
    const uint32_t *data() const { return entries; }
    uint32_t *data() { return entries; }

private:
    uint32_t entries[256] = {};
};
