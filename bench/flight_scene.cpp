#include "flight_scene.h"

#include <cmath>
#include <functional>

namespace {

// Transparency from a signed distance to a shape's edge, in picture pixels:
// opaque well inside, a soft ramp across the edge, invisible outside.
uint32_t edge_alpha(double inside)
{
    if (inside >= 3)
        return 0;
    if (inside <= -3)
        return 255;
    return static_cast<uint32_t>(std::lround((3 - inside) / 6 * 253)) + 1;
}

std::unique_ptr<shmil> record(double x1, double y1, double x2, double y2,
                              const std::function<uint32_t(int c, int r)> &word)
{
    auto made = std::make_unique<shmil>();
    made->x1 = x1;
    made->y1 = y1;
    made->x2 = x2;
    made->y2 = y2;
    for (int r = 0; r < 128; r++)
        for (int c = 0; c < 128; c++)
            made->dessin[r * 128 + c] = word(c, r);
    made->next = nullptr;
    return made;
}

uint32_t shade(uint32_t tint, int c, int r)
{
    uint32_t grey = static_cast<uint32_t>(96 + ((c * 3 + r * 5) & 63) + (c + r) / 4);
    uint32_t red = std::min<uint32_t>(((tint >> 16) & 0xff) + grey, 255);
    uint32_t green = std::min<uint32_t>(((tint >> 8) & 0xff) + grey, 255);
    uint32_t blue = std::min<uint32_t>((tint & 0xff) + grey, 255);
    return red << 16 | green << 8 | blue;
}

std::function<uint32_t(int, int)> disc(uint32_t tint)
{
    return [tint](int c, int r) {
        double inside = 60 - std::hypot(c - 63.5, r - 63.5);
        return edge_alpha(inside) << 24 | shade(tint, c, r);
    };
}

std::function<uint32_t(int, int)> coat(uint32_t tint)
{
    return [tint](int c, int r) {
        double half = 30 + r * 0.25;   // widening downwards
        double inside = std::min({half - std::fabs(c - 63.5), r - 4.0, 124.0 - r});
        return edge_alpha(inside) << 24 | shade(tint, c, r);
    };
}

std::function<uint32_t(int, int)> fly()
{
    return [](int c, int r) {
        double body = 22 - std::hypot(c - 63.5, (r - 70) * 1.4);
        double wings = 40 - std::hypot(std::fabs(c - 63.5) - 30, r - 40);
        uint32_t alpha = edge_alpha(body);
        if (alpha == 255 && wings > 0)
            alpha = 180;   // see-through wings
        return alpha << 24 | shade(0x101010, c, r);
    };
}

std::function<uint32_t(int, int)> snow(bool upper)
{
    return [upper](int c, int r) {
        if (!upper)
            return shade(0x606060, c, r);
        double top = 50 + 12 * std::sin(c * 0.11) + 5 * std::sin(c * 0.37 + 1);
        return edge_alpha(r - top) << 24 | shade(0x606060, c, r);
    };
}

} // namespace

FlightScene synthetic_scene()
{
    FlightScene scene;
    auto add = [&](std::unique_ptr<shmil> made) { scene.records.push_back(std::move(made)); };
    add(record(0, 60, 75, 120, coat(0x202020)));         // body
    add(record(1, 1, 74, 74, disc(0xff8000)));           // head
    add(record(73, 73, 87, 87, disc(0x900000)));         // hand
    add(record(72, 80, 76, 84, disc(0x900000)));         // finger
    add(record(14, 18, 61, 59, disc(0xf09050)));         // face
    add(record(15, 26, 38, 50, disc(0xaaaaaa)));         // eyes
    add(record(37, 26, 60, 50, disc(0xaaaaaa)));
    add(record(14, 18, 61, 59, [](int c, int r) {        // rim: a ring
            double d = std::hypot(c - 63.5, r - 63.5);
            double inside = std::min(60 - d, d - 50);
            return edge_alpha(inside) << 24 | shade(0x900000, c, r);
        }));
    add(record(29, 36, 34, 41, disc(0)));                // pupils
    add(record(40, 36, 45, 41, disc(0)));
    add(record(78.05, 71.95, 82.49, 75.79, fly()));      // fly
    for (int i = -3; i <= 3; i++) {
        add(record(50 * i, 80, 50 * i + 50, 130, snow(true)));
        add(record(50 * i, 130, 50 * i + 50, 180, snow(false)));
    }
    return scene;
}

const Camera flight_cameras[3] = {
    {"wide", 120, 10, 1},
    {"closeup", 10, -8, 2.5f},
    {"zoomedout", 280, 110, 0.5f},
};

void draw_sky(uint32_t *buffer)
{
    for (uint32_t j = 0; j < 200; j++)
        for (uint32_t x = 0; x < 320; x++)
            buffer[x + j * 320] = j * 65536 + j * 256 + j / 2 + 155;
}
