#pragma once

#include <cstdint>

// The line walk's accumulator: `a` after `n` more additions of `slope`,
// each sum rounded to float, as if taken one at a time. `a` and `slope`
// must have the same sign (the walk starts with a == slope).
float advance_sum(float a, float slope, int64_t n);
