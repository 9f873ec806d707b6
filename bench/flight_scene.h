#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sprite.h"

// The records of one flight frame, in drawing order: eleven character
// records (body, head, hand, finger, face, eyes, rim, pupils, fly) and
// fourteen snow tiles.
struct FlightScene {
    std::vector<std::unique_ptr<shmil>> records;
};

// Pictures made up to look like real sprites: soft-edged discs and shapes,
// snow with a ragged top, mixing opaque, invisible and blended pixels.
FlightScene synthetic_scene();

struct Camera {
    const char *name;
    float crx, cry, crz;
};
// A wide shot at zoom 1, a close-up with heavy clipping, a zoomed-out shot.
extern const Camera flight_cameras[3];

// The sky gradient of the flight.
void draw_sky(uint32_t *buffer);
