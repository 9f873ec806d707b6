#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "flight_scene.h"
#include "render.h"

namespace {

const FlightScene &scene()
{
    static const FlightScene made = synthetic_scene();
    return made;
}

void flight_frame(benchmark::State &state)
{
    const Camera &camera = flight_cameras[state.range(0)];
    state.SetLabel(camera.name);
    std::vector<uint32_t> frame(320 * 200);
    for (auto _ : state) {
        draw_sky(frame.data());
        for (const auto &record : scene().records)
            affimg(*record, camera.crx, camera.cry, camera.crz, frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(flight_frame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
