#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets.h"
#include "sprite.h"

// The records of one flight frame, in drawing order: corps, tete, hand,
// doigt, face, eye1, eye2, bord, pup1, pup2, plinket, then the fourteen snow
// tiles of the chain.
struct FlightScene {
    std::unique_ptr<Assets> assets;
    std::vector<const shmil *> records;
};

// The demo's own start-up on the pictures in `directory`, with the fly
// where it rests after the first camera segment.
FlightScene data_scene(const std::string &directory);

struct Camera {
    const char *name;
    float crx, cry, crz;
};
// A wide shot at zoom 1, a close-up with heavy clipping, a zoomed-out shot.
extern const Camera flight_cameras[3];

// The sky gradient of the flight.
void draw_sky(uint32_t *buffer);
