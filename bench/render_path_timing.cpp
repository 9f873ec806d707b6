// The cost of each sprite drawer this processor runs against the scalar one,
// on one frame: a sky and 25 records laid out as in the flight (the body,
// head, face and hand, then two rows of ground tiles), drawn at the flight
// bench's three cameras. The pictures are made here, not read from data/, so
// that it needs nothing but the renderer: it is built with it for other
// processors too (DORBO3_RENDERER_ONLY), and runs under an emulator such as
// qemu, where the times say how the drawers compare there, not on hardware.
//   render_path_timing [frames per batch, default 20] [batches, default 15]
// prints each drawer's best time per frame over the batches, and its ratio to
// the scalar drawer's at the same camera.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render.h"
#include "render_kernel.h"
#include "sprite.h"

namespace {

struct Box {
    double x1, y1, x2, y2;
};

// Where the flight's records lie, in picture units: eleven pieces of the
// characters, then fourteen ground tiles of 50 × 50.
std::vector<Box> flight_boxes()
{
    std::vector<Box> boxes = {
        {0, 60, 75, 120},         {1, 1, 74, 74},           {73.4, 73.4, 87.6, 87.6},     {72, 80, 76.2, 84.2},
        {14, 18, 61.5, 59.3},     {15, 26, 38.2, 50.1},     {37, 26, 60.2, 50.1},         {14, 18, 61.5, 59.3},
        {29.3, 36.2, 34.8, 41.9}, {40.1, 36.2, 45.6, 41.9}, {78.05, 71.95, 82.49, 75.79},
    };
    for (int i = 0; i < 14; i++)
        boxes.push_back(
            {-150.0 + 50 * (i / 2), 80.0 + 50 * (i % 2), -100.0 + 50 * (i / 2), 130.0 + 50 * (i % 2)});
    return boxes;
}

// A picture like a sprite's: an opaque disc in an invisible square, with a
// blended rim; every second tile wholly opaque ground, as in the flight.
std::unique_ptr<shmil> made_record(const Box &box, int index)
{
    auto record = std::make_unique<shmil>();
    record->x1 = box.x1;
    record->y1 = box.y1;
    record->x2 = box.x2;
    record->y2 = box.y2;
    record->next = nullptr;
    const bool ground = index >= 11 && index % 2 == 0;
    for (int r = 0; r < 128; r++)
        for (int c = 0; c < 128; c++) {
            const int d2 = (r - 64) * (r - 64) + (c - 64) * (c - 64);
            uint32_t top = d2 < 52 * 52   ? 0
                           : d2 < 60 * 60 ? static_cast<uint32_t>((d2 * 7 + index * 13) % 254 + 1)
                                          : 255;
            if (ground)
                top = 0;
            const uint32_t colour =
                static_cast<uint32_t>((r * 2 + index) << 16 | (c * 2) << 8 | (r + c + index * 9) % 256);
            record->dessin[r * 128 + c] = top << 24 | colour;
        }
    return record;
}

struct Camera {
    const char *name;
    float crx, cry, crz;
};
const Camera cameras[3] = {{"wide", 120, 20, 1}, {"closeup", 14, -12, 2.5f}, {"zoomedout", 280, 110, 0.5f}};

void draw_frame(const std::vector<std::unique_ptr<shmil>> &records, const Camera &camera, uint32_t *frame)
{
    for (int j = 0; j < 200; j++)
        std::fill(frame + j * 320, frame + j * 320 + 320,
                  static_cast<uint32_t>(j * 65536 + j * 256 + j / 2 + 155));
    for (const auto &record : records)
        affimg(*record, camera.crx, camera.cry, camera.crz, frame);
}

struct Drawer {
    const char *name;
    RenderPath path;
};

} // namespace

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    const int batches = argc > 2 ? std::atoi(argv[2]) : 15;
    if (frames < 1 || batches < 1) {
        std::fprintf(stderr, "error: render_path_timing: frames and batches must be positive numbers\n");
        return 1;
    }
    std::vector<std::unique_ptr<shmil>> records;
    const std::vector<Box> boxes = flight_boxes();
    for (size_t i = 0; i < boxes.size(); i++)
        records.push_back(made_record(boxes[i], static_cast<int>(i)));

    const Drawer drawers[] = {{"scalar", RenderPath::scalar},
                              {"sse2", RenderPath::sse2},
                              {"avx2", RenderPath::avx2},
                              {"avx512", RenderPath::avx512},
                              {"neon", RenderPath::neon}};
    std::vector<uint32_t> frame(320 * 200), first(320 * 200);
    std::printf("one frame, microseconds, best of %d batches of %d (ratio to scalar):\n", batches, frames);
    int status = 0;
    for (const Camera &camera : cameras) {
        double scalar = 0;
        for (const Drawer &drawer : drawers) {
            if (!use_render_path(drawer.path))
                continue;
            double best = 1e300;
            for (int b = 0; b < batches; b++) {
                const auto start = std::chrono::steady_clock::now();
                for (int f = 0; f < frames; f++)
                    draw_frame(records, camera, frame.data());
                const auto end = std::chrono::steady_clock::now();
                best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count() / frames);
            }
            if (drawer.path == RenderPath::scalar) {
                scalar = best;
                first = frame;
            } else if (frame != first) {
                std::fprintf(
                    stderr, "error: render_path_timing: the %s drawer's %s frame differs from the scalar one's\n",
                    drawer.name, camera.name);
                status = 1;
            }
            std::printf("  %-10s %-7s %9.1f   ratio %.2f\n", camera.name, drawer.name, best, best / scalar);
        }
    }
    use_render_path(RenderPath::automatic);
    return status;
}
