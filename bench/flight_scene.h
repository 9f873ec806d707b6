#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets.h"
#include "scenes.h"
#include "sprite.h"

// The records of one flight frame, in the flight's drawing order
// (flight_records() in scenes.h).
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
