// The round parts (head, face, eyes, hand, finger, pupils, hood rim) and the coat.
#include "art.h"

#include <cmath>

double distance_from_centre(double x, double y)
{
    double dx = x - 64, dy = y - 64;
    return std::sqrt(dx * dx + dy * dy);
}

namespace {

const Colour black = grey(0);
const Colour white = grey(255);

// Half the coat's width at row y: narrow at the neck, wide at the hem.
double coat_half_width(double y)
{
    double t = y / 128;
    return 21 + 27 * t + 14 * t * t;
}

bool inside_coat(double x, double y)
{
    if (y < 3 || y > 126.5)
        return false;
    double half = coat_half_width(y);
    double off = std::fabs(x - 64);
    if (off > half)
        return false;
    // Rounded shoulders.
    const double round = 14;
    if (y < 3 + round && off > half - round) {
        double u = (off - (half - round)) / round, v = (3 + round - y) / round;
        return u * u + v * v <= 1;
    }
    return true;
}

// 0 on a fold's crest, 1 in its hollow, smooth in between.
double fold(double a)
{
    double f = a - std::floor(a);
    double tri = f < 0.5 ? f * 2 : 2 - f * 2;
    return tri * tri * (3 - 2 * tri);
}

} // namespace

// The shading of a ball lit from the upper left, as a grey level at (u, v),
// the ball's radius being 1: every tinted round part adds its tint to this
// level, so it stays mostly dark to middle grey.
double ball_level(double u, double v)
{
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1;
    double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    double r2 = u * u + v * v;
    double nx = u, ny = v, nz = 0;
    if (r2 < 1) {
        nz = std::sqrt(1 - r2);
    } else {
        double r = std::sqrt(r2);
        nx = u / r;
        ny = v / r;
    }
    double diffuse = (nx * lx + ny * ly + nz * lz) / ll;
    if (diffuse < 0)
        diffuse = 0;
    double specular = (nx * hx + ny * hy + nz * hz) / hl;
    if (specular < 0)
        specular = 0;
    double s2 = specular * specular, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    double glint = s16 * s8 * s4;
    return 14 + 76 * diffuse + 150 * glint;
}

double disc_transparency(double d) { return smoothstep(59.5, 63.5, d); }

double rim_opacity(double d) { return (1 - smoothstep(62, 64, d)) * smoothstep(47, 50.5, d); }

Picture ball_shading()
{
    Picture picture(128, 128, black);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            picture.at(x, y) = grey(ball_level((x + 0.5 - 64) / 62, (y + 0.5 - 64) / 62));
    return picture;
}

// A disc with a soft edge: black (opaque) inside, white outside.
Picture ball_mask()
{
    Picture picture(128, 128, white);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            picture.at(x, y) = grey(255 * disc_transparency(distance_from_centre(x + 0.5, y + 0.5)));
    return picture;
}

// The rim of the hood around the face: a black ring, white inside and out.
Picture hood_rim_mask()
{
    Picture picture(128, 128, white);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            picture.at(x, y) = grey(255 * (1 - rim_opacity(distance_from_centre(x + 0.5, y + 0.5))));
    return picture;
}

// A bell-shaped red-brown coat with folds, buttons and a hem.
Picture coat_colour()
{
    const Colour cloth = {156, 64, 40};
    const Colour button = {52, 28, 18};
    const Colour shine = {196, 160, 110};
    Picture picture(128, 128, cloth);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            double px = x + 0.5, py = y + 0.5;
            double a = (px - 64) / coat_half_width(py); // −1 … 1 across the coat
            a = a < -1 ? -1 : a > 1 ? 1 : a;            // the edge colour runs on outside
            double roundness = 1 - 0.45 * a * a - 0.12 * a;
            // Folds fan out from the neck and deepen towards the hem.
            double depth = 0.06 + 0.22 * py / 128;
            double shade = roundness * (1 - depth * fold(a * 3.2 + 0.25));
            if (py > 116)
                shade *= 0.78; // the hem
            if (std::fabs(px - 64) < 1.2 && py > 30)
                shade *= 0.7; // the opening down the front
            picture.at(x, y) = scale(cloth, shade);
        }
    for (int row : {40, 56, 72, 88}) {
        for (int y = row - 7; y <= row + 7; y++)
            for (int x = 64 - 9; x <= 64 + 9; x++) {
                double c = coverage(x, y, [&](double sx, double sy) {
                    double dx = sx - 70, dy = sy - row;
                    return dx * dx + dy * dy <= 4.6 * 4.6;
                });
                picture.blend(x, y, button, c);
                double g = coverage(x, y, [&](double sx, double sy) {
                    double dx = sx - 68.8, dy = sy - (row - 1.3);
                    return dx * dx + dy * dy <= 1.5 * 1.5;
                });
                picture.blend(x, y, shine, g);
            }
    }
    return picture;
}

Picture coat_mask()
{
    Picture picture(128, 128, white);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            picture.at(x, y) = grey(255 * (1 - coverage(x, y, inside_coat)));
    return picture;
}
