// Start-up: loading the thirteen pictures of data/ and building every record
// the way the demo does, against libpng decoding the same files alone (into
// their own 8-bit RGB, no conversion). The decode runs twice: into one
// buffer kept warm across files and runs, and into memory fresh from the
// system for every file, as a program that starts up has it; the demo's own
// surfaces and records are new memory in every run, as at a real start. Run
//   startup_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// on a shared machine: the table at the end takes the best repetition.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <png.h>

#include <benchmark/benchmark.h>

#include "best_times.h"

#include "assets.h"
#include "format.h"
#include "graph.h"
#include "surface.h"

namespace {

const char *const files[] = {"neige.color.png", "neige.shadow.png", "fly_spr_col.png", "fly_spr_sdw.png",
                             "rond.color.png",  "rond.shadow.png",  "coat_up.png",     "coat.png",
                             "coat_sdw.png",    "rock.png",         "sang1.png",       "sang2.png",
                             "sang3.png"};

void demo_startup(benchmark::State &state)
{
    const Format format(32, 0xff0000, 0xff00, 0xff, 0);
    for (auto _ : state) {
        Assets assets;
        build_assets(assets, format);
        // The later scenes' pictures, as they load them.
        Surface rock(320, 150, format);
        loadpng("rock.png", rock, format);
        Surface sang(320, 200, format);
        for (const char *file : {"sang1.png", "sang2.png", "sang3.png"})
            loadpng(file, sang, format);
        benchmark::DoNotOptimize(assets.corps);
        benchmark::DoNotOptimize(sang.lock());
        sang.unlock();
    }
}

void libpng_decode(benchmark::State &state, bool fresh)
{
    std::vector<png_byte> warm;
    for (auto _ : state) {
        for (const char *file : files) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_file(&image, file)) {
                state.SkipWithError(image.message);
                return;
            }
            image.format = PNG_FORMAT_RGB;
            size_t size = PNG_IMAGE_SIZE(image);
            void *pixels;
            if (fresh) {
                pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (pixels == MAP_FAILED) {
                    state.SkipWithError("mmap failed");
                    png_image_free(&image);
                    return;
                }
            } else {
                warm.resize(size);
                pixels = warm.data();
            }
            bool decoded = png_image_finish_read(&image, nullptr, pixels, 0, nullptr);
            benchmark::DoNotOptimize(pixels);
            benchmark::ClobberMemory();
            if (fresh)
                munmap(pixels, size);
            if (!decoded) {
                state.SkipWithError(image.message);
                png_image_free(&image);
                return;
            }
        }
    }
}

class RatioReporter : public BestTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto ours = times_.find("startup/demo");
        if (ours == times_.end())
            return;
        std::printf("\nstart-up, CPU us, best of the repetitions:\n");
        for (const char *peer_name : {"startup/libpng-decode/warm", "startup/libpng-decode/fresh"}) {
            auto peer = times_.find(peer_name);
            if (peer != times_.end())
                std::printf("  demo %8.0f   %-28s %8.0f   ratio %.2f\n", ours->second, peer_name, peer->second,
                            ours->second / peer->second);
        }
    }

};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The demo reads its pictures from the working directory.
    if (chdir(DORBO3_DATA_DIR) != 0) {
        std::perror(DORBO3_DATA_DIR);
        return 1;
    }
    benchmark::RegisterBenchmark("startup/demo", demo_startup)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("startup/libpng-decode/warm", libpng_decode, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("startup/libpng-decode/fresh", libpng_decode, true)
        ->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
