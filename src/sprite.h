#pragma once

#include <cstdint>

#include "platform/surface.h"

// One sprite: a 128 × 128 picture stretched over a box in world coordinates.
// The top byte of a picture word is its transparency: 0 opaque, 255
// invisible, 1–254 the weight of the background in a blend.
struct shmildef {
    double x1;
    double y1;
    double x2;
    double y2;
    uint32_t dessin[16384]; // row r, column c at dessin[r*128 + c]
    shmildef *next;         // chains of records; null from every builder
};
typedef shmildef shmil;
typedef shmildef *shmilptr;

// Merges a colour picture with its shadow mask: `couleur` becomes opaque,
// `shadow` receives the colours with the mask's blue byte as transparency.
void make_shad(Surface &couleur, Surface &shadow);

// A record holding the picture of `truc` as it is, over the given box.
shmil make_struct(Surface &truc, float x1, float x2, float y1, float y2);
// The same, written straight into `record` (64 KiB not copied a second time).
void make_struct(shmil &record, Surface &truc, float x1, float x2, float y1, float y2);

// A record of the blue byte of `zozo` read as grey and tinted with `color`
// (each channel saturated at 255); the source's transparency passes through.
shmil colorize(Surface &zozo, float x1, float y1, float x2, float y2, uint32_t color);
// The same, written straight into `record`.
void colorize(shmil &record, Surface &zozo, float x1, float y1, float x2, float y2, uint32_t color);
