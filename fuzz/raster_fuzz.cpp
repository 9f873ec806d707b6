// Every pixel, box and line function with endpoints, colours and slopes from
// the input, into frame buffers and byte planes that fault past their ends.
// Besides memory faults it checks what each call drew: pixels and boxes
// against the clipped rectangle, lines against the walk taken step by step
// (near the screen) and against the same line with its endpoints exchanged
// and the other members of the family (anywhere in the int range).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "graph.h"
#include "guarded_buffer.h"
#include "raster_ops.h"
#include "raster_support.h"

namespace {

using Words = GuardedBuffer<uint32_t>;
using Bytes = GuardedBuffer<unsigned char>;

// All start and stay zero between calls: each check puts back what it drew.
struct Target {
    // One entry per pixel of the 320 by 200 screen, at x + y * 320 in the frame and the planes
    // alike, so positions taken from either can be compared directly.
    Words frame;
    Bytes red, green, blue;
    explicit Target(bool guard_start)
        : frame(64000, guard_start ? Words::Flush::start : Words::Flush::end),
          red(64000, guard_start ? Bytes::Flush::start : Bytes::Flush::end),
          green(64000, guard_start ? Bytes::Flush::start : Bytes::Flush::end),
          blue(64000, guard_start ? Bytes::Flush::start : Bytes::Flush::end)
    {
    }
};

// Points at the loop's local operation in LLVMFuzzerTestOneInput, which sets it before each run();
// fail() reads through it and must not be called earlier.
const RasterOp *current = nullptr;

[[noreturn]] void fail(const char *what)
{
    const RasterOp &op = *current;
    // Coordinates and slope are printed decoded, as the calls received them, but the colour is the
    // raw one, before run() sets its lowest bit. %a prints the slope without rounding.
    std::fprintf(stderr,
                 "raster fuzz: %s\n  function %d, code 0x%02x, (%d, %d) - (%d, %d), color 0x%08x, delta %a\n",
                 what, static_cast<int>(op.function()), op.code, op.coordinate(op.x1), op.coordinate(op.y1),
                 op.coordinate(op.x2), op.coordinate(op.y2), op.color, static_cast<double>(op.slope()));
    std::abort();
}

void expect(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

// The words that are no longer zero, each checked against `value` and put back.
std::vector<int64_t> take_words(Words &frame, uint32_t value)
{
    std::vector<int64_t> words = changed_words(frame.data(), 64000, 0);
    for (int64_t w : words) {
        expect(frame[w] == value, "a word holds another value than the one stored");
        frame[w] = 0;
    }
    return words;
}

std::vector<int64_t> take_bytes(Bytes &plane, unsigned char value)
{
    std::vector<int64_t> bytes = changed_bytes(plane.data(), 64000, 0);
    for (int64_t b : bytes) {
        expect(plane[b] == value, "a byte holds another value than the one stored");
        plane[b] = 0;
    }
    return bytes;
}

bool on_screen(int64_t x, int64_t y) { return x >= 0 && x <= 319 && y >= 0 && y <= 199; }

void run(const RasterOp &op, Target &t)
{
    const int x1 = op.coordinate(op.x1), y1 = op.coordinate(op.y1);
    const int x2 = op.coordinate(op.x2), y2 = op.coordinate(op.y2);
    // A stored 0 could not be told from an untouched word, so colour 0 is drawn as 1.
    const uint32_t ink = op.color | 1; // never the background
    const bool near = op.code & RasterOp::small;
    // Widened first, as the difference of two ints may not fit an int. Equal extents count as not
    // along x: (0, 0) - (10, 10) gives false.
    const bool along_x = std::llabs(int64_t(y2) - y1) < std::llabs(int64_t(x2) - x1);

    switch (op.function()) {
    case RasterOp::putpixel:
    case RasterOp::putpixelc: {
        (op.function() == RasterOp::putpixel ? putpixel : putpixelc)(x1, y1, t.frame.data(), ink);
        const std::vector<int64_t> words = take_words(t.frame, ink);
        // The index is calculated only for a point on the screen, where it is at most 319 + 199 *
        // 320 = 63999; for any other point the call must draw nothing.
        const std::vector<int64_t> expected =
            on_screen(x1, y1) ? std::vector<int64_t>{x1 + y1 * 320} : std::vector<int64_t>{};
        expect(words == expected, "a pixel other than the one asked for");
        break;
    }
    case RasterOp::box: {
        box(x1, y1, x2, y2, t.frame.data(), ink);
        const std::vector<int64_t> words = take_words(t.frame, ink);
        std::vector<int64_t> expected;
        // Both corners are included, and a box with x1 > x2 or y1 > y2 expects nothing. (-5, 198)
        // - (2, 300) expects columns 0 to 2 of rows 198 and 199: words 63360 to 63362, then 63680
        // to 63682. The lists are compared in order, so the rows must go in from the top.
        for (int64_t y = std::max(y1, 0); y <= std::min(y2, 199); y++)
            for (int64_t x = std::max(x1, 0); x <= std::min(x2, 319); x++)
                expected.push_back(x + y * 320);
        expect(words == expected, "a box other than the clipped rectangle");
        break;
    }
    case RasterOp::linedeltac: {
        const float delta = op.slope();
        linedeltac(x1, y1, x2, y2, t.frame.data(), ink, delta);
        const std::vector<int64_t> words = take_words(t.frame, ink);
        linedeltac(x2, y2, x1, y1, t.frame.data(), ink, delta);
        expect(take_words(t.frame, ink) == words, "linedeltac depends on the order of the endpoints");
        // The slope comes from the input, not from the endpoints, and may be NaN or huge. Only
        // finite slopes up to 1048576 in size, and below 1 where x is the longer axis, are held to
        // the reference walk; the others get just the exchange check above.
        if (near && std::isfinite(delta) && std::fabs(delta) <= 1048576.0f &&
            (!along_x || std::fabs(delta) < 1.0f))
            expect(words == reference_line_words(x1, y1, x2, y2, delta), "linedeltac leaves the walk");
        break;
    }
    // Four functions are left: line, linec, linecolorc and linecrgb. linec is drawn and checked
    // first, and its words are then the measure for the other three.
    default: {
        linec(x1, y1, x2, y2, t.frame.data(), ink);
        const std::vector<int64_t> words = take_words(t.frame, ink);
        linec(x2, y2, x1, y1, t.frame.data(), ink);
        expect(take_words(t.frame, ink) == words, "linec depends on the order of the endpoints");
        if (near)
            expect(words == reference_line_words(x1, y1, x2, y2), "linec leaves the walk");

        if (op.function() == RasterOp::line) {
            line(x1, y1, x2, y2, t.frame.data());
            expect(take_words(t.frame, 0xffffff) == words, "line and linec differ");
        } else if (op.function() == RasterOp::linecolorc) {
            linecolorc(x1, y1, x2, y2, t.frame.data(), ink);
            expect(take_words(t.frame, calculcolor(0, 0, 0xffffff, ink)) == words, "linecolorc and linec differ");
        } else if (op.function() == RasterOp::linecrgb) {
            // Each plane needs a value other than 0 too. Bit 0 of ink is already set, which covers
            // red; green and blue set their own: ink 0x00204081 gives 0x81, 0x41 and 0x21.
            const unsigned char r = static_cast<unsigned char>(ink), g = static_cast<unsigned char>(ink >> 8) | 1,
                                b = static_cast<unsigned char>(ink >> 16) | 1;
            linecrgb(x1, y1, x2, y2, t.red.data(), t.green.data(), t.blue.data(), r, g, b);
            expect(take_bytes(t.red, r) == words, "linecrgb (red) and linec differ");
            expect(take_bytes(t.green, g) == words, "linecrgb (green) and linec differ");
            expect(take_bytes(t.blue, b) == words, "linecrgb (blue) and linec differ");
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once and kept for later inputs, which works because take_words and take_bytes zero
    // what a call drew.
    static Target at_end(false);
    static Target at_start(true);
    FuzzInput in(data, size);
    for (int n = 0; n < 64 && !in.empty(); n++) {
        const RasterOp op = RasterOp::read(in);
        current = &op;
        run(op, (op.code & RasterOp::guard_start) ? at_start : at_end);
    }
    return 0;
}
