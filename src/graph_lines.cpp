#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <utility>

#include "graph.h"
#include "graph_walk.h"

// The walk's pixels depend on every sum being rounded to single precision;
// a compiler that evaluated float expressions in a wider type would move them.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the line walk needs float arithmetic evaluated in single precision"
#endif

// A line may start anywhere in the int range, millions of steps before the
// screen, so the sum is not always taken one step at a time. Inside one binade of `a` (between two powers of two, where floats are
// evenly spaced) every addition rounds `slope` to the same multiple of that
// spacing and so adds the same amount; only when the slope falls exactly
// halfway between two multiples does the first step inside a binade differ,
// as it rounds to an even multiple, after which the amount is fixed too. So
// once two steps in a row have stayed in one binade, the rest of the steps
// in it can be taken at once; the binade is left by a single step again.
// `a` and `slope` have the same sign, so `a` only grows in magnitude, and
// once an addition no longer changes it, it never will.
float advance_sum(float a, float slope, int64_t n)
{
    bool steady = false;
    while (n > 0) {
        const float next = a + slope;
        n--;
        if (next == a)
            return a;
        const bool same_binade = std::isfinite(next) && std::ilogb(next) == std::ilogb(a);
        if (steady && same_binade && n > 0) {
            const double step = std::fabs(static_cast<double>(next) - static_cast<double>(a));
            const double top = std::ldexp(1.0, std::ilogb(next) + 1);
            const double room = top - std::fabs(static_cast<double>(next));
            // Steps that keep `a` below the top of the binade. Both values
            // are whole multiples of the spacing below 2^24 of it, so the
            // double quotient is never rounded across a whole number.
            const int64_t k = std::min<int64_t>(static_cast<int64_t>(std::ceil(room / step)) - 1, n);
            const double moved = std::copysign(static_cast<double>(k) * step, static_cast<double>(slope));
            a = static_cast<float>(static_cast<double>(next) + moved); // exact: on the float grid
            n -= k;
            continue;
        }
        steady = same_binade;
        a = next;
    }
    return a;
}

namespace {

// The exact quotient of two deltas rounded once to float. The operands are
// exact in long double and its 64-bit quotient is close enough that rounding
// it again to float never differs from a single rounding for deltas below 2^33.
float quotient(int64_t numerator, int64_t denominator)
{
    return static_cast<float>(static_cast<long double>(numerator) / static_cast<long double>(denominator));
}

// One walk along a major axis: step i (1..steps) is the pixel at major
// coordinate major0 + i and minor coordinate minor0 + trunc(a), where a is
// the sum of i copies of `slope`, each addition rounded to float. Calls
// plot(major, minor) for the steps that lie in 0..major_last × 0..minor_last,
// in walking order. Coordinates are 64-bit so that no pair of int endpoints
// overflows; the steps before the screen are only summed, and those after
// it are not taken.
template <class Plot>
void walk_major(int64_t major0, int64_t minor0, int64_t steps, float slope, int64_t major_last,
                int64_t minor_last, Plot plot)
{
    if (std::isnan(slope))
        return; // no step has a minor coordinate
    const int64_t first = std::max<int64_t>(1, -major0);
    const int64_t last = std::min<int64_t>(steps, major_last - major0);
    if (first > last)
        return;
    float a = advance_sum(slope, slope, first - 1);
    for (int64_t i = first; i <= last; i++) {
        // trunc of a float is exact in double, and so is the sum while it
        // can be visible; infinities fail the test.
        const double minor = static_cast<double>(minor0) + std::trunc(static_cast<double>(a));
        if (minor >= 0.0 && minor <= static_cast<double>(minor_last))
            plot(major0 + i, static_cast<int64_t>(minor));
        a = a + slope;
    }
}

// The walk shared by every line: one pixel per step along the longer axis,
// starting after the endpoint with the smaller major coordinate; diagonals
// run along y. `own_slope`, when given, replaces the endpoints' slope.
// Calls plot(x, y) for each visible pixel.
template <class Plot>
void walk(int x1, int y1, int x2, int y2, const float *own_slope, Plot plot)
{
    int64_t delta1 = static_cast<int64_t>(y2) - y1;
    int64_t delta2 = static_cast<int64_t>(x2) - x1;
    if (std::llabs(delta1) < std::llabs(delta2)) {
        if (delta2 < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            delta1 = -delta1;
            delta2 = -delta2;
        }
        const float slope = own_slope ? *own_slope : quotient(delta1, delta2);
        walk_major(x1, y1, delta2, slope, 319, 199,
                   [&](int64_t x, int64_t y) { plot(static_cast<int>(x), static_cast<int>(y)); });
    } else {
        if (delta1 < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            delta1 = -delta1;
            delta2 = -delta2;
        }
        if (delta1 == 0)
            return; // a line of length zero draws nothing
        const float slope = own_slope ? *own_slope : quotient(delta2, delta1);
        walk_major(y1, x1, delta1, slope, 199, 319,
                   [&](int64_t y, int64_t x) { plot(static_cast<int>(x), static_cast<int>(y)); });
    }
}

} // namespace

void line(int x1, int y1, int x2, int y2, uint32_t *buffer)
{
    // Every pixel goes to putpixel, which drops those off the screen; the
    // walk leaves them out before the call, so a line that leaves the frame
    // buffer draws its visible part, exactly as linec does.
    walk(x1, y1, x2, y2, nullptr, [&](int x, int y) { putpixel(x, y, buffer, 0xffffff); });
}

void linec(int x1, int y1, int x2, int y2, uint32_t *buffer, uint32_t color)
{
    walk(x1, y1, x2, y2, nullptr, [&](int x, int y) { buffer[x + y * 320] = color; });
}

// Along x with |delta| >= 1 the row may move by more than one per step. The
// word written is always that of the pixel tested against the screen, row
// trunc of the accumulated slope, so the line goes on at its own slope and
// never writes outside the frame buffer.
void linedeltac(int x1, int y1, int x2, int y2, uint32_t *buffer, uint32_t color, float delta)
{
    walk(x1, y1, x2, y2, &delta, [&](int x, int y) { buffer[x + y * 320] = color; });
}

void linecolorc(int x1, int y1, int x2, int y2, uint32_t *buffer, uint32_t color)
{
    walk(x1, y1, x2, y2, nullptr, [&](int x, int y) {
        uint32_t &word = buffer[x + y * 320];
        word = calculcolor(word, 0, 0xffffff, color);
    });
}

uint32_t calculcolor(uint32_t color2, uint32_t color3, uint32_t color4, uint32_t color)
{
    const uint32_t rmask = 0xff0000;
    const uint32_t gmask = 0x00ff00;
    const uint32_t bmask = 0x0000ff;
    (void)color3;

    // A whole-word sum: carries run from byte to byte and out of the top.
    const uint32_t sum = color2 + color;
    const uint32_t test = (sum & bmask) + ((sum & rmask) >> 16);
    if (test & gmask)
        return color4;
    return sum;
}

void linecrgb(int x1, int y1, int x2, int y2, unsigned char *tabred, unsigned char *tabgreen,
              unsigned char *tabblue, unsigned char red, unsigned char green, unsigned char blue)
{
    walk(x1, y1, x2, y2, nullptr, [&](int x, int y) {
        const int at = x + y * 320;
        tabred[at] = red;
        tabgreen[at] = green;
        tabblue[at] = blue;
    });
}
