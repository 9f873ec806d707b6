#pragma once

#include <cstdint>
#include <vector>

#include "flight_scene.h"

typedef union pixman_image pixman_image_t;

// The same frame composed by pixman, the best general-purpose peer at hand:
// every record's picture premultiplied once into an a8r8g8b8 picture whose
// alpha is 255 minus its top byte (one for all the records that hold equal
// pictures, as the demo draws those from one copy), then drawn OVER the sky
// with the nearest filter under a scaling transform onto the same screen box.
class PixmanFrame {
public:
    PixmanFrame(const FlightScene &scene, uint32_t *frame);
    ~PixmanFrame();
    PixmanFrame(const PixmanFrame &) = delete;
    PixmanFrame &operator=(const PixmanFrame &) = delete;

    void draw(const Camera &camera);

private:
    const FlightScene &scene_;
    uint32_t *frame_;
    std::vector<std::vector<uint32_t>> premultiplied_;
    std::vector<pixman_image_t *> sources_;
    pixman_image_t *target_;
};
