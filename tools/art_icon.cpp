// The program's icon: the character's head as the flight shows it — the
// orange ball, the face inside the red hood rim, the eyes and their pupils —
// on a transparent ground. The round parts are drawn from the same shading
// and masks as the sprite pictures, but at the icon's own resolution, so
// each size is sharp rather than scaled from 128 pixels.
#include "art.h"

#include <vector>

namespace {

// One tinted round sprite of the head, as the demo places it in the world.
struct Part {
    double x1, y1, x2, y2; // world box
    Colour tint;
    bool rim; // the hood rim's ring, else a whole ball
};

// In the flight's drawing order, with the boxes and tints the demo gives them.
const Part head[] = {
    {1, 1, 74, 74, {255, 128, 0}, false},                                          // the head
    {14, 18, 61, 59, {240, 144, 80}, false},                                       // the face
    {15, 26, 38, 50, {170, 170, 170}, false},                                      // the eyes
    {37, 26, 60, 50, {170, 170, 170}, false}, {14, 18, 61, 59, {144, 0, 0}, true}, // the hood rim
    {29, 36, 34, 41, {0, 0, 0}, false},                                            // the pupils
    {40, 36, 45, 41, {0, 0, 0}, false},
};

// The world square the icon shows: the head with a small margin.
const double centre = 37.5, half = 39;

// A tint plus the shading's grey, each channel held at 255 as the demo's
// tinting does.
Colour tinted(Colour tint, double level)
{
    auto add = [](double a, double b) { return a + b > 255 ? 255 : a + b; };
    return {add(tint.r, level), add(tint.g, level), add(tint.b, level)};
}

} // namespace

Icon icon(int size)
{
    const int samples = 4; // a side, per pixel
    Icon result{Picture(size, size, grey(0)), std::vector<double>(static_cast<size_t>(size) * size)};
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Colour premultiplied by opacity, summed over the samples.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; sy++)
                for (int sx = 0; sx < samples; sx++) {
                    double wx = centre - half + 2 * half * (x + (sx + 0.5) / samples) / size;
                    double wy = centre - half + 2 * half * (y + (sy + 0.5) / samples) / size;
                    double cr = 0, cg = 0, cb = 0, ca = 0;
                    for (const Part &part : head) {
                        // Where the sample falls in the part's 128 × 128 picture.
                        double px = (wx - part.x1) / (part.x2 - part.x1) * 128;
                        double py = (wy - part.y1) / (part.y2 - part.y1) * 128;
                        double d = distance_from_centre(px, py);
                        double o = part.rim ? rim_opacity(d) : 1 - disc_transparency(d);
                        if (o <= 0)
                            continue;
                        Colour c = tinted(part.tint, ball_level((px - 64) / 62, (py - 64) / 62));
                        cr = cr * (1 - o) + c.r * o;
                        cg = cg * (1 - o) + c.g * o;
                        cb = cb * (1 - o) + c.b * o;
                        ca = ca * (1 - o) + o;
                    }
                    r += cr;
                    g += cg;
                    b += cb;
                    a += ca;
                }
            size_t i = static_cast<size_t>(y) * size + x;
            if (a > 0)
                result.picture.pixels[i] = {r / a, g / a, b / a};
            result.opacity[i] = a / (samples * samples);
        }
    return result;
}
