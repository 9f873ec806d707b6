#pragma once

#include "platform/format.h"

// Bytes a row of a width × height picture in `format`, rows packed, checked
// against the size a picture's pixels may have: "zero surface size" for an
// empty one, "could not allocate surface pixels" for one too large to address.
int picture_pitch(int width, int height, const Format &format);
