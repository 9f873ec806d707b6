#pragma once

#include <cstdint>

#include "sprite.h"

// The renderer's rules written out pixel by pixel as plainly as they read:
// project, size from the unclipped box, clip, sample with the multiplication
// before the division, then skip, copy or blend by the top byte. Integers
// are wide enough that no step overflows, so beyond 32 bits it still says
// what the formula means; projections that are not finite or reach 2^62
// draw nothing.
void reference_affimg(const shmil &blick, float crx, float cry, float crz, uint32_t *pixel);
