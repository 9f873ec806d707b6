// The boulder and the three splashes. Both lie on exact white, which the
// demo does not draw, so no pixel of the drawing itself may be pure white.
#include "art.h"

#include <cmath>

namespace {

const Colour white = grey(255);

// A direction of unit length, from a uniform point of the unit disc.
Point direction(Random &random)
{
    for (;;) {
        double x = random.range(-1, 1), y = random.range(-1, 1);
        double length = std::sqrt(x * x + y * y);
        if (length > 0.2 && length <= 1)
            return {x / length, y / length};
    }
}

// The outline, walked round the square's edge so that its corners come in order.
std::vector<Point> rock_outline(Random &random)
{
    std::vector<Point> outline;
    const int sides = 6; // points per side of the square
    for (int k = 0; k < 4 * sides; k++) {
        double s = (k + random.range(-0.25, 0.25)) / sides; // 0 … 4 round the square
        int side = static_cast<int>(std::floor(s)) % 4;
        double f = s - std::floor(s);
        double dx = 0, dy = 0;
        switch (side) {
        case 0:
            dx = -1 + 2 * f;
            dy = -1;
            break;
        case 1:
            dx = 1;
            dy = -1 + 2 * f;
            break;
        case 2:
            dx = 1 - 2 * f;
            dy = 1;
            break;
        default:
            dx = -1;
            dy = 1 - 2 * f;
            break;
        }
        double length = std::sqrt(dx * dx + dy * dy);
        dx /= length;
        dy /= length;
        double r = random.range(0.84, 1.0);
        if (dy > 0.6)
            r = r * 0.9 + 0.1; // a flatter, heavier underside
        outline.push_back({160 + dx * 150 * r, 80 + dy * 66 * r});
    }
    return outline;
}

double outline_distance(const std::vector<Point> &outline, double x, double y)
{
    double best = 1e9;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        double d = segment_distance(outline[j], outline[i], x, y);
        if (d < best)
            best = d;
    }
    return best;
}

struct Facet {
    Point seed;
    double tx, ty; // tilt of the facet's face
};

struct Crack {
    std::vector<Point> path;
};

} // namespace

// A large boulder: facets lit from the upper left, grain, cracks, a dark rim.
Picture rock()
{
    Random random(0x5eed0003);
    std::vector<Point> outline = rock_outline(random);
    std::vector<Facet> facets;
    while (facets.size() < 28) {
        Point p = {random.range(10, 310), random.range(12, 148)};
        if (inside_polygon(outline, p.x, p.y))
            facets.push_back({p, random.range(-0.5, 0.5), random.range(-0.5, 0.5)});
    }
    std::vector<Crack> cracks;
    while (cracks.size() < 6) {
        Point p = {random.range(40, 280), random.range(30, 130)};
        if (!inside_polygon(outline, p.x, p.y))
            continue;
        Crack crack;
        crack.path.push_back(p);
        Point heading = direction(random);
        int steps = 5 + random.below(6);
        for (int s = 0; s < steps; s++) {
            Point turn = direction(random);
            double hx = heading.x + 0.6 * turn.x, hy = heading.y + 0.6 * turn.y;
            double length = std::sqrt(hx * hx + hy * hy);
            heading = {hx / length, hy / length};
            double step = random.range(7, 14);
            p = {p.x + heading.x * step, p.y + heading.y * step};
            crack.path.push_back(p);
        }
        cracks.push_back(crack);
    }
    TileNoise grain(random, 64, 320), blotches(random, 9, 320);

    const Colour stone = {132, 122, 110};
    const Colour moss = {96, 104, 80};
    const double lx = -0.5, ly = -0.7, lz = 0.52;
    Picture picture(320, 150, white);
    for (int y = 0; y < 150; y++)
        for (int x = 0; x < 320; x++) {
            double px = x + 0.5, py = y + 0.5;
            if (!inside_polygon(outline, px, py))
                continue;
            // The dome of the whole boulder, tilted by the nearest facet.
            double u = (px - 160) / 160, v = (py - 80) / 76;
            double nz = 1 - u * u - v * v;
            nz = nz > 0.05 ? std::sqrt(nz) : std::sqrt(0.05);
            size_t nearest = 0;
            double d1 = 1e9, d2 = 1e9;
            for (size_t f = 0; f < facets.size(); f++) {
                double dx = px - facets[f].seed.x, dy = (py - facets[f].seed.y) * 1.6;
                double d = std::sqrt(dx * dx + dy * dy);
                if (d < d1) {
                    d2 = d1;
                    d1 = d;
                    nearest = f;
                } else if (d < d2) {
                    d2 = d;
                }
            }
            double nx = u + facets[nearest].tx, ny = v + facets[nearest].ty;
            double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            double lambert = (nx * lx + ny * ly + nz * lz) / length;
            if (lambert < 0)
                lambert = 0;
            double light = 0.42 + 0.9 * lambert;
            if (d2 - d1 < 1.4)
                light *= 0.72; // the ridge between two facets
            light *= 0.9 + 0.2 * grain.at(px, py);
            Colour c = mix(stone, moss, 0.5 * smoothstep(0.55, 0.9, blotches.at(px, py)));
            c = scale(c, light);
            for (const Crack &crack : cracks)
                for (size_t s = 0; s + 1 < crack.path.size(); s++) {
                    double d = segment_distance(crack.path[s], crack.path[s + 1], px, py);
                    double lip = segment_distance(crack.path[s], crack.path[s + 1], px, py - 1.6);
                    if (d < 1.1)
                        c = {38, 34, 32};
                    else if (lip < 0.8)
                        c = scale(c, 1.25);
                }
            double edge = outline_distance(outline, px, py);
            if (edge < 1.8)
                c = scale(c, 0.45);
            c = {c.r > 248 ? 248 : c.r, c.g > 248 ? 248 : c.g, c.b > 248 ? 248 : c.b};
            picture.at(x, y) = c;
        }
    return picture;
}

namespace {

struct Ball {
    double x, y, r;
};

// The splash of one stage, and the balls of every earlier stage.
std::vector<Ball> splash_balls(int stage)
{
    std::vector<Ball> balls;
    Random random(0x5eed0004);
    const Point centre = {160, 150};
    for (int s = 1; s <= stage; s++) {
        double reach = 40 + 55 * s;
        // The pool under the impact, wider with every stage.
        for (int k = 0; k < 5 + 2 * s; k++)
            balls.push_back({centre.x + random.range(-22, 22) * s, centre.y + random.range(-6, 14) + 6 * s,
                             random.range(8, 14)});
        // Drops thrown outwards, each trailing a streak back towards the impact.
        for (int k = 0; k < 10 + 4 * s; k++) {
            Point d = direction(random);
            if (d.y > 0.3)
                d.y = -d.y; // most of it flies up and out
            double far = random.range(0.35, 1.0) * reach;
            double r = random.range(2.5, 6.5);
            Point at = {centre.x + d.x * far * 1.4, centre.y + d.y * far};
            balls.push_back({at.x, at.y, r});
            // The streak thins out behind the drop, its beads close enough to merge.
            int trail = random.below(4) * s;
            double along = 0, bead = r;
            for (int t = 1; t <= trail; t++) {
                along += bead;
                bead = bead * 0.85 > 1.5 ? bead * 0.85 : 1.5;
                balls.push_back({at.x - d.x * 1.4 * along, at.y - d.y * along, bead});
            }
        }
        // Later stages run down in drips.
        for (int k = 0; k < 3 * (s - 1); k++) {
            double x = centre.x + random.range(-120, 120);
            double y = random.range(40, 160);
            double r = random.range(2.5, 4.5);
            int length = 3 + random.below(8);
            for (int t = 0; t <= length; t++)
                balls.push_back({x, y + t * r * 1.3, r * (t == length ? 1.4 : 1)});
        }
    }
    return balls;
}

} // namespace

// Splatter on white: drops, streaks and a pool; each stage keeps every
// earlier one and adds to it, so the three read as one growing splash.
Picture splash(int stage)
{
    const Colour blood = {150, 10, 14};
    std::vector<Ball> balls = splash_balls(stage);
    Picture picture(320, 200, white);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            double px = x + 0.5, py = y + 0.5, field = 0;
            for (const Ball &b : balls) {
                double dx = px - b.x, dy = py - b.y;
                double d2 = dx * dx + dy * dy;
                if (d2 < b.r * b.r)
                    field = 1; // the ball itself, whatever the others add
                else
                    field += b.r * b.r / d2 * 0.5;
                if (field >= 1)
                    break;
            }
            if (field >= 1)
                picture.at(x, y) = blood;
        }
    return picture;
}
