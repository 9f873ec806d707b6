#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sprite.h"

// The records of one flight frame, in drawing order: eleven character
// records (corps, tete, hand, doigt, face, eye1, eye2, bord, pup1, pup2,
// plinket) and the fourteen snow tiles.
struct FlightScene {
    std::vector<std::unique_ptr<shmil>> records;
};

// The demo's own pictures from `directory`, merged and built in start-up
// order, with the fly where it rests after the first camera segment.
FlightScene data_scene(const std::string &directory);

struct Camera {
    const char *name;
    float crx, cry, crz;
};
// A wide shot at zoom 1, a close-up with heavy clipping, a zoomed-out shot.
extern const Camera flight_cameras[3];

// The sky gradient of the flight.
void draw_sky(uint32_t *buffer);
