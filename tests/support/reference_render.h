#pragma once

#include <cstdint>

#include "sprite.h"

// The slow reference renderer, which every way of drawing rows (render*.cpp)
// and the renderer's fuzz target must match: written out pixel by pixel as
// plainly as it reads:
// project, size from the unclipped box, clip, sample with the multiplication
// before the division, then skip, copy or blend by the top byte. Integers
// are wide enough that no step overflows, so beyond 32 bits it still says
// what the sampling means; projections that are not finite or reach 2^62
// draw nothing.
void reference_affimg(const shmil &blick, float crx, float cry, float crz, uint32_t *pixel);
