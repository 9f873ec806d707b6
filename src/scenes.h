#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "assets.h"
#include "campath.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/surface.h"
#include "sprite.h"

// The camera flies along the keyframes, 100 frames each, over the sky, the
// character, the fly and the snow. A key waiting before a keyframe ends it.
// The last frame stays in `surface`.
void flight(Console &console, Surface &surface, Assets &assets, movptr p2);

// The flight's frame in pieces, as the flight draws it; the benchmarks
// draw the same. A frame is 320 x 200 words, 0x00RRGGBB.
//
// One frame for a camera (offsets crx, cry, zoom crz): the sky, then every
// record of flight_records() in that order.
void draw_flight_frame(uint32_t *buffer, const Assets &assets, float crx, float cry, float crz);
// The sky alone: red and green follow the row; blue runs from 155 at the
// top to 254.
void flight_sky(uint32_t *buffer);
// The records of a frame in drawing order: corps, tete, hand, doigt, face,
// eye1, eye2, bord, pup1, pup2, plinket (the fly), then the snow tiles of
// the chain.
std::vector<const shmil *> flight_records(const Assets &assets);
// Where frame C (1-99) of the first keyframe leaves the fly: it drifts while
// the camera holds still, and stays where frame 99 leaves it.
void move_fly(shmil &plinket, int C);

// "rock.png" slides down over the last frame of the flight, saved in
// `screen`; `rocher` holds the rock. Both are made here and kept by the caller.
void rockfall(Console &console, Surface &surface, std::optional<Surface> &rocher, std::optional<Surface> &screen,
              const Format &format);

// "sang1.png" to "sang3.png" paint red over the picture, one after another,
// loaded in turn into `sang`, made here and kept by the caller.
void finale(Console &console, Surface &surface, std::optional<Surface> &sang, const Format &format);
