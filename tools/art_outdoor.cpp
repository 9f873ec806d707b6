// The snow tile and the fly.
#include "art.h"

#include <cmath>
#include <functional>

namespace {

const Colour black = grey(0);
const Colour white = grey(255);

// The drift line of the upper snow tile: row of the snow's top edge at
// column x, periodic over 128 columns so that neighbouring tiles meet.
double drift_line(double x)
{
    Random random(0x5eed0001);
    static const TileNoise broad(random, 3, 128);
    static const TileNoise fine(random, 11, 128);
    return 30 + 22 * (0.65 * broad.at(x, 0) + 0.35 * fine.at(x, 0));
}

using Inside = std::function<bool(double, double)>;
using Paint = std::function<Colour(double, double)>;

// Lays one part of the fly on the colour picture and on the mask, where the
// mask gets `level` (0 solid, higher see-through).
void lay(Picture *colour, Picture *mask, const Inside &inside, const Paint &paint, double level)
{
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            double c = coverage(x, y, inside);
            if (c <= 0)
                continue;
            if (colour)
                colour->blend(x, y, paint(x + 0.5, y + 0.5), c);
            if (mask)
                mask->blend(x, y, grey(level), c);
        }
}

Inside ellipse(double cx, double cy, double rx, double ry, double dx = 1, double dy = 0)
{
    double length = std::sqrt(dx * dx + dy * dy);
    dx /= length;
    dy /= length;
    return [=](double x, double y) {
        double u = ((x - cx) * dx + (y - cy) * dy) / rx;
        double v = (-(x - cx) * dy + (y - cy) * dx) / ry;
        return u * u + v * v <= 1;
    };
}

Inside limb(std::vector<Point> points, double thickness)
{
    return [=](double x, double y) {
        for (size_t i = 0; i + 1 < points.size(); i++)
            if (segment_distance(points[i], points[i + 1], x, y) <= thickness / 2)
                return true;
        return false;
    };
}

// Lit from above: lighter towards the top of a part centred on cy.
Paint shaded(Colour base, double cy, double r, double sheen)
{
    return [=](double, double y) {
        double t = clamp01((cy - y) / r);
        return mix(base, scale(base, 1 + sheen), t);
    };
}

// A fly seen from the side, facing left: body, head, red eye, legs, and two
// wings that the mask makes see-through.
void draw_fly(Picture *colour, Picture *mask)
{
    const Colour wing = {206, 216, 230};
    const Colour vein = {120, 130, 150};
    const Colour body = {34, 38, 40};
    const Colour leg = {18, 18, 20};

    auto wing_paint = [=](double x, double y) {
        // Veins fan out from the wing's root by the thorax.
        double dx = x - 56, dy = y - 50;
        double a = dy / (std::fabs(dx) + 1);
        double f = a * 6 - std::floor(a * 6);
        return f < 0.12 ? vein : wing;
    };
    lay(colour, mask, ellipse(82, 34, 40, 12.5, 1, -0.38), wing_paint, 150);
    lay(colour, mask, ellipse(78, 44, 36, 10.5, 1, -0.08), wing_paint, 120);

    lay(
        colour, mask, limb({{46, 74}, {34, 92}, {26, 110}}, 4.5), [=](double, double) { return leg; }, 0);
    lay(
        colour, mask, limb({{56, 76}, {56, 96}, {50, 114}}, 4.5), [=](double, double) { return leg; }, 0);
    lay(
        colour, mask, limb({{64, 76}, {78, 94}, {88, 112}}, 4.5), [=](double, double) { return leg; }, 0);

    auto abdomen = [=](double x, double y) {
        double stripe = x / 10 - std::floor(x / 10);
        Colour band = stripe < 0.35 ? Colour{70, 76, 70} : body;
        return shaded(band, 62, 20, 0.6)(x, y);
    };
    lay(colour, mask, ellipse(86, 70, 30, 19, 1, 0.12), abdomen, 0);
    lay(colour, mask, ellipse(53, 64, 18, 17), shaded(Colour{30, 52, 50}, 56, 18, 1.2), 0);
    lay(
        colour, mask, limb({{20, 74}, {13, 86}}, 3.5), [=](double, double) { return leg; }, 0);
    lay(colour, mask, ellipse(30, 66, 14, 14), shaded(body, 58, 14, 0.5), 0);

    auto eye = [](double x, double y) {
        // Facets: a faint darker lattice over the red.
        double fx = x / 3 - std::floor(x / 3), fy = y / 3 - std::floor(y / 3);
        Colour red = {196, 28, 22};
        if (fx < 0.25 || fy < 0.25)
            red = scale(red, 0.8);
        return red;
    };
    lay(colour, mask, ellipse(25, 60, 10, 11.5), eye, 0);
    lay(
        colour, mask, ellipse(21.5, 55, 2.6, 2.6), [](double, double) { return grey(250); }, 0);
}

} // namespace

// White snow with cold blue shading and a little sparkle, seamless in both
// directions (upper and lower tiles stack, seven columns stand side by side).
Picture snow_colour()
{
    Random random(0x5eed0002);
    TileNoise broad(random, 4, 128), fine(random, 16, 128);
    const Colour bright = {246, 249, 255};
    const Colour shade = {172, 192, 232};
    Picture picture(128, 128, bright);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            double n = 0.65 * broad.at(x + 0.5, y + 0.5) + 0.35 * fine.at(x + 0.5, y + 0.5);
            picture.at(x, y) = mix(bright, shade, 0.85 * smoothstep(0.3, 0.85, n));
        }
    for (int k = 0; k < 70; k++) {
        int x = random.below(128), y = random.below(128);
        picture.at(x, y) = white;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            picture.blend((x + dx + 128) % 128, (y + dy + 128) % 128, white, 0.5);
    }
    return picture;
}

// Solid (black) under an irregular drift line, invisible (white) above it,
// with a soft grey edge between.
Picture snow_mask()
{
    Picture picture(128, 128, white);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            double top = drift_line(x + 0.5);
            picture.at(x, y) = grey(255 * (1 - smoothstep(top - 3, top + 3, y + 0.5)));
        }
    return picture;
}

Picture fly_colour()
{
    Picture picture(128, 128, white);
    draw_fly(&picture, nullptr);
    return picture;
}

Picture fly_mask()
{
    Picture picture(128, 128, white);
    draw_fly(nullptr, &picture);
    return picture;
}
