// The window's picture scaled on the client, per frame: 320×200 into the
// sizes "scale auto" and "fullscreen" give on 1920×1080 and 3840×2160
// screens, into a depth-24 window (replication) and a depth-30 one (2-10-10-10:
// per-channel tables, then the same replication), against the same
// depth-30 frame through pixman's generic path, which it took before. Run
//   scale_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// on a shared machine: the table at the end takes the best repetition.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "best_times.h"

#include "pixels/scale.h"
#include "platform/format.h"

namespace {

constexpr int width = 320, height = 200;
const Format depth24(32, 0xff0000, 0xff00, 0xff);
const Format depth30(32, 0x3ff00000, 0xffc00, 0x3ff);

std::vector<uint32_t> picture()
{
    std::vector<uint32_t> pixels(width * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[y * width + x] = (x * 0x010203u + y * 0x030201u) & 0xffffff;
    return pixels;
}

void scaled(benchmark::State &state, const Format &to, int factor)
{
    std::vector<uint32_t> source = picture();
    const int w = width * factor, h = height * factor;
    std::vector<uint32_t> target(static_cast<size_t>(w) * h);
    for (auto _ : state) {
        scale_picture(source.data(), width, height, width * 4, depth24, target.data(), w, h, w * 4, to, 0, 0, w,
                      h);
        benchmark::ClobberMemory();
    }
}

// What the depth-30 frame cost before: pixman's nearest scaling between the
// two formats, as the window used to call it.
void pixman_generic(benchmark::State &state, int factor)
{
    std::vector<uint32_t> source = picture();
    const int w = width * factor, h = height * factor;
    std::vector<uint32_t> target(static_cast<size_t>(w) * h);
    pixman_image_t *from = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, source.data(), width * 4);
    pixman_image_t *to = pixman_image_create_bits(PIXMAN_x2r10g10b10, w, h, target.data(), w * 4);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / factor),
                                pixman_double_to_fixed(1.0 / factor));
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
}

const int factors[] = {4, 5, 9, 10}; // scale auto and fullscreen at 1920×1080, then at 3840×2160

class RatioReporter : public BestTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\ndepth 30 against depth 24, best of the repetitions (ms a frame):\n");
        for (int factor : factors) {
            std::string n = std::to_string(factor);
            auto a = times_.find("scale/depth24/x" + n), b = times_.find("scale/depth30/x" + n),
                 c = times_.find("scale/depth30-pixman/x" + n);
            if (a == times_.end() || b == times_.end() || c == times_.end())
                continue;
            std::printf(
                "  x%-2s  depth 24 %6.2f   depth 30 %6.2f (%.2f×)   depth 30 through pixman %7.2f (%.1f×)\n",
                n.c_str(), a->second / 1e3, b->second / 1e3, b->second / a->second, c->second / 1e3,
                c->second / a->second);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int factor : factors) {
        std::string n = std::to_string(factor);
        benchmark::RegisterBenchmark(("scale/depth24/x" + n).c_str(), scaled, depth24, factor)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("scale/depth30/x" + n).c_str(), scaled, depth30, factor)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("scale/depth30-pixman/x" + n).c_str(), pixman_generic, factor)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
