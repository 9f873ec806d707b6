#pragma once

#include <cstdint>

#include "sprite.h"

// Draws one record into the 320 × 200 frame buffer `pixel` for the camera
// offset (crx, cry) and zoom crz: projected, clipped, sampled nearest, and
// copied, blended or skipped by the transparency of each picture pixel.
void affimg(const shmil &blick, float crx, float cry, float crz, uint32_t *pixel);
// The same over `blick`'s box, with the picture read from `dessin`: records
// that hold equal pictures can then all be drawn from one copy of it, which
// the cache keeps once.
void affimg_from(const shmil &blick, const uint32_t *dessin, float crx, float cry, float crz, uint32_t *pixel);
