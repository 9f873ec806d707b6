// One flight frame (the sky and the 25 records of data/) at three cameras,
// drawn by affimg and, for comparison, composed by pixman; and the floors of
// any frame: clearing and copying its 256,000 bytes. The table at the end
// gives each renderer's time as a ratio to pixman's at the same camera;
// run with --benchmark_repetitions=N to take the best of N.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "flight_scene.h"
#include "pixman_peer.h"
#include "render.h"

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
        draw_sky(frame.data());
        for (const auto &record : scene().records)
            affimg(*record, camera.crx, camera.cry, camera.crz, frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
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
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The best of the repetitions: on a busy machine the others
                // measure the neighbours as much as the code.
                std::string name = run.run_name.str();
                double time = run.GetAdjustedCPUTime();
                auto known = times_.find(name);
                if (known == times_.end() || time < known->second)
                    times_[name] = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nflight frame, CPU us per frame, best of the repetitions (ratio to pixman):\n");
        for (const Camera &camera : flight_cameras) {
            std::string suffix = std::string("/") + camera.name;
            auto ours = times_.find("flight/affimg" + suffix);
            auto peer = times_.find("flight/pixman" + suffix);
            if (ours == times_.end() || peer == times_.end())
                continue;
            std::printf("  %-10s affimg %8.1f   pixman %8.1f   ratio %.2f\n", camera.name, ours->second,
                        peer->second, ours->second / peer->second);
        }
    }

private:
    std::map<std::string, double> times_;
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
    }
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
