// One flight frame (the sky and the 25 records of data/) at three cameras,
// drawn by affimg (on the widest drawer the processor runs, then on each
// drawer it runs: scalar, SSE2, AVX2, AVX-512, NEON) and, for comparison,
// composed by pixman; and the floors
// of any frame: its sky alone, and clearing and copying its 256,000 bytes.
// The table at the end gives each drawer's time as a ratio to pixman's at
// the same camera. On a shared machine, run
//   flight_frame_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// so that the table takes the best of 15 runs spread over the same minutes.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "best_times.h"

#include "flight_scene.h"
#include "pixman_peer.h"
#include "render.h"
#include "render_kernel.h"

namespace {

const FlightScene &scene()
{
    static const FlightScene made = data_scene(DORBO3_DATA_DIR);
    return made;
}

void affimg_frame(benchmark::State &state, int camera_index)
{
    const Camera &camera = flight_cameras[camera_index];
    std::vector<uint32_t> frame(320 * 200);
    for (auto _ : state) {
        draw_flight_frame(frame.data(), *scene().assets, camera.crx, camera.cry, camera.crz);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// The same frame on one drawer named, not the widest: each instruction set
// the processor runs gets rows of its own.
struct Drawer {
    const char *name;
    RenderPath path;
};
const Drawer drawers[] = {{"scalar", RenderPath::scalar},
                          {"sse2", RenderPath::sse2},
                          {"avx2", RenderPath::avx2},
                          {"avx512", RenderPath::avx512},
                          {"neon", RenderPath::neon}};

void affimg_on_frame(benchmark::State &state, int camera_index, RenderPath path)
{
    use_render_path(path);
    affimg_frame(state, camera_index);
    use_render_path(RenderPath::automatic);
}

void pixman_frame(benchmark::State &state, int camera_index)
{
    const Camera &camera = flight_cameras[camera_index];
    std::vector<uint32_t> frame(320 * 200);
    PixmanFrame peer(scene(), frame.data());
    for (auto _ : state) {
        peer.draw(camera);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

void sky_frame(benchmark::State &state)
{
    std::vector<uint32_t> frame(320 * 200);
    for (auto _ : state) {
        flight_sky(frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

void memset_frame(benchmark::State &state)
{
    std::vector<uint32_t> frame(320 * 200);
    for (auto _ : state) {
        std::memset(frame.data(), static_cast<int>(state.iterations() & 0xff), frame.size() * 4);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

void memcpy_frame(benchmark::State &state)
{
    std::vector<uint32_t> from(320 * 200, 0x123456), frame(320 * 200);
    for (auto _ : state) {
        std::memcpy(frame.data(), from.data(), frame.size() * 4);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// The console table as usual, then every flight frame against pixman's.
class RatioReporter : public BestTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nflight frame, CPU us per frame, best of the repetitions (ratio to pixman):\n");
        for (const Camera &camera : flight_cameras) {
            std::string suffix = std::string("/") + camera.name;
            auto peer = times_.find("flight/pixman" + suffix);
            if (peer == times_.end())
                continue;
            std::vector<std::string> ours = {"affimg"};
            for (const Drawer &drawer : drawers)
                ours.push_back(std::string("affimg-") + drawer.name);
            for (const std::string &name : ours) {
                auto found = times_.find("flight/" + name + suffix);
                if (found != times_.end())
                    std::printf("  %-10s %-14s %8.1f   pixman %8.1f   ratio %.2f\n", camera.name, name.c_str(),
                                found->second, peer->second, found->second / peer->second);
            }
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    for (int i = 0; i < 3; i++) {
        std::string name = flight_cameras[i].name;
        benchmark::RegisterBenchmark(("flight/affimg/" + name).c_str(), affimg_frame, i)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("flight/pixman/" + name).c_str(), pixman_frame, i)
            ->Unit(benchmark::kMicrosecond);
        for (const Drawer &drawer : drawers)
            if (use_render_path(drawer.path))
                benchmark::RegisterBenchmark(("flight/affimg-" + std::string(drawer.name) + "/" + name).c_str(),
                                             affimg_on_frame, i, drawer.path)
                    ->Unit(benchmark::kMicrosecond);
        use_render_path(RenderPath::automatic);
    }
    benchmark::RegisterBenchmark("floor/sky", sky_frame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/memset", memset_frame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/memcpy", memcpy_frame)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
