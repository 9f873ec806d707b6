#pragma once
// Drawing helpers of the asset generator. Only + − × ÷ and sqrt are used on
// doubles (all correctly rounded), so every build draws the same pixels.

#include <cstdint>
#include <string>
#include <vector>

// A small PRNG of our own (splitmix64): the pictures depend on nothing else.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    uint64_t next();
    double uniform();                      // [0, 1)
    double range(double low, double high); // [low, high)
    int below(int n);                      // 0 … n−1

private:
    uint64_t state;
};

struct Colour {
    double r, g, b; // 0 … 255
};

// A picture of double samples, quantised only when written.
struct Picture {
    int width, height;
    std::vector<Colour> pixels;

    Picture(int w, int h, Colour fill);
    Colour &at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Colour &at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Mixes `c` over pixel (x, y) with weight `amount` (0 … 1).
    void blend(int x, int y, Colour c, double amount);
};

double clamp01(double v);
double smoothstep(double edge0, double edge1, double v);
Colour mix(Colour a, Colour b, double t);
Colour scale(Colour c, double factor);
Colour grey(double level);

// Share of the pixel (x, y) inside a shape, by 4 × 4 samples.
template <class Inside>
double coverage(int x, int y, Inside inside)
{
    int hits = 0;
    for (int sy = 0; sy < 4; sy++)
        for (int sx = 0; sx < 4; sx++)
            if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4))
                hits++;
    return hits / 16.0;
}

// Value noise on a lattice of `cells` × `cells` that wraps around a picture
// of `size` pixels, so the noise tiles seamlessly in both directions.
class TileNoise {
public:
    TileNoise(Random &random, int cells, double size);
    double at(double x, double y) const; // 0 … 1

private:
    int cells;
    double size;
    std::vector<double> lattice;
};

struct Point {
    double x, y;
};
bool inside_polygon(const std::vector<Point> &polygon, double x, double y);
// Distance from (x, y) to the segment a–b.
double segment_distance(Point a, Point b, double x, double y);

// 8-bit truecolour PNG (colour type 2), no alpha.
void write_png(const std::string &path, const Picture &picture);
// 8-bit truecolour PNG with alpha (colour type 6); `opacity` holds 0 … 1 a pixel.
void write_png(const std::string &path, const Picture &picture, const std::vector<double> &opacity);

// The round parts, in the 128 × 128 pictures' terms: the grey level of the
// lit ball at (u, v) (radius 1), and by the distance d from the picture's
// centre, the ball's transparency (0 opaque … 1) and the hood rim's opacity.
double ball_level(double u, double v);
double distance_from_centre(double x, double y);
double disc_transparency(double d);
double rim_opacity(double d);

// The thirteen pictures.
Picture snow_colour();
Picture snow_mask();
Picture fly_colour();
Picture fly_mask();
Picture ball_shading();
Picture ball_mask();
Picture hood_rim_mask();
Picture coat_colour();
Picture coat_mask();
Picture rock();
Picture splash(int stage); // 1, 2 or 3; each holds the earlier ones

// The program's icon, `size` pixels square, and how opaque each pixel is.
struct Icon {
    Picture picture;
    std::vector<double> opacity;
};
Icon icon(int size);
