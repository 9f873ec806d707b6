#pragma once

#include <vector>

struct ModeSize {
    int width;
    int height;
};

// The mode to switch to for a picture of width × height, or -1 for none:
// with `nearest_larger`, the smallest mode at least that large (fewest
// pixels, then the narrower, then the first listed); otherwise only a mode
// of exactly that size.
int choose_mode(const std::vector<ModeSize> &modes, int width, int height, bool nearest_larger);
