/*
 * A small drawing kit: repeatable random numbers, colour arithmetic, noise that tiles, two
 * geometry tests and a PNG writer. Colours stay in doubles on a 0 to 255 scale through all
 * blending and are rounded and clamped only when write_png stores them. Random draws advance one
 * shared state, so the order of calls decides the resulting picture.
 */
#include "art.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <png.h>

// This is SplitMix64: the state moves by a fixed odd step and a mixed copy is returned. Any
// starting state works, zero included, and the unsigned wraparound is intended.
uint64_t Random::next()
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result is
// at least 0 and below 1.
double Random::uniform() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

double Random::range(double low, double high) { return low + (high - low) * uniform(); }

// n must be positive; zero would divide by zero.
int Random::below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

Picture::Picture(int w, int h, Colour fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

void Picture::blend(int x, int y, Colour c, double amount)
{
    // Pixels outside the picture are skipped, so shapes may run over its edges.
    if (x < 0 || y < 0 || x >= width || y >= height || amount <= 0)
        return;
    at(x, y) = mix(at(x, y), c, clamp01(amount));
}

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The edges must differ, but may be given in falling order for a falling ramp: edges 10 and 0 with
// v = 2.5 give t = 0.75 and a result of 0.84375.
double smoothstep(double edge0, double edge1, double v)
{
    double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// t is not clamped here, so values outside 0 to 1 run past the two colours.
Colour mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, double factor) { return {c.r * factor, c.g * factor, c.b * factor}; }

Colour grey(double level) { return {level, level, level}; }

// Takes cells times cells draws from random, which shifts every later draw from it.
TileNoise::TileNoise(Random &random, int cells, double size)
    : cells(cells), size(size), lattice(static_cast<size_t>(cells) * cells)
{
    for (double &v : lattice)
        v = random.uniform();
}

// Blends the four lattice values around the point, wrapping at the borders so the pattern repeats
// every size units. With 4 cells over 128, x = -16 falls halfway between column 3 and column 0.
double TileNoise::at(double x, double y) const
{
    double fx = x / size * cells, fy = y / size * cells;
    double gx = std::floor(fx), gy = std::floor(fy);
    double tx = fx - gx, ty = fy - gy;
    // Easing the weights flattens the slope at lattice lines, which would otherwise show as
    // creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The remainder of a negative number is negative in C++, so cells is added: -1 becomes 3 with
    // 4 cells.
    int x0 = ((static_cast<int>(gx) % cells) + cells) % cells;
    int y0 = ((static_cast<int>(gy) % cells) + cells) % cells;
    int x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    auto v = [&](int i, int j) { return lattice[static_cast<size_t>(j) * cells + i]; };
    double top = v(x0, y0) + (v(x1, y0) - v(x0, y0)) * tx;
    double bottom = v(x0, y1) + (v(x1, y1) - v(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

// Counts the edges crossed going right from the point; an odd count means inside. An empty polygon
// contains nothing.
bool inside_polygon(const std::vector<Point> &polygon, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point &a = polygon[i], &b = polygon[j];
        // One strict and one loose side count a shared corner once, and horizontal edges fail the
        // test before the division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

double segment_distance(Point a, Point b, double x, double y)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double length2 = dx * dx + dy * dy;
    // Clamping holds the nearest point on the segment: from (0, 0) to (10, 0), the point (13, 4)
    // is 5 away. A segment of no length is treated as point a.
    double t = length2 > 0 ? clamp01(((x - a.x) * dx + (y - a.y) * dy) / length2) : 0;
    double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

namespace {

png_byte quantise(double v)
{
    double q = std::floor(v + 0.5);
    // Clamped before the cast, because converting an out-of-range double to a byte is undefined.
    return static_cast<png_byte>(q < 0 ? 0 : q > 255 ? 255 : q);
}

} // namespace

namespace {

void write_png(const std::string &path, const Picture &picture, const std::vector<double> *opacity)
{
    const int channels = opacity ? 4 : 3;
    std::vector<png_byte> bytes(static_cast<size_t>(picture.width) * picture.height * channels);
    for (size_t i = 0; i < picture.pixels.size(); i++) {
        png_byte *out = &bytes[i * channels];
        out[0] = quantise(picture.pixels[i].r);
        out[1] = quantise(picture.pixels[i].g);
        out[2] = quantise(picture.pixels[i].b);
        if (opacity)
            out[3] = quantise(255 * (*opacity)[i]);
    }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so this branch also cleans up after any failed
    // write below. A null info is tested first, which keeps png_jmpbuf from seeing a null png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("libpng failed on " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8,
                 opacity ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; y++)
        png_write_row(png, &bytes[static_cast<size_t>(y) * picture.width * channels]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void write_png(const std::string &path, const Picture &picture) { write_png(path, picture, nullptr); }

void write_png(const std::string &path, const Picture &picture, const std::vector<double> &opacity)
{
    if (opacity.size() != picture.pixels.size())
        throw std::runtime_error("an opacity for each pixel is needed for " + path);
    write_png(path, picture, &opacity);
}
