// Start-up: loading the thirteen pictures of data/ and building every record
// the way the demo does, against libpng decoding the same files alone (into
// their own 8-bit RGB, no conversion).
//
// A real start is measured in a new process for each iteration (the
// startup_probe program, which times itself from inside): there, all the
// memory either side writes is new to the process, and touching it is a
// large part of the cost on a virtual machine. Within this one process the
// same work is repeated too: the demo's heap is then reused from run to
// run, and the decode goes once into one buffer kept warm across files and
// runs, and once into memory fresh from the system for every file. Run
//   startup_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// on a shared machine: the table at the end takes the best repetition.

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <png.h>

#include <benchmark/benchmark.h>

#include "best_times.h"

#include "assets.h"
#include "platform/format.h"
#include "graph.h"
#include "platform/surface.h"

namespace {

const char *const files[] = {"neige.color.png", "neige.shadow.png", "fly_spr_col.png", "fly_spr_sdw.png",
                             "rond.color.png",  "rond.shadow.png",  "coat_up.png",     "coat.png",
                             "coat_sdw.png",    "rock.png",         "sang1.png",       "sang2.png",
                             "sang3.png"};

void demo_startup(benchmark::State &state)
{
    const Format format = rgb32();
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

// One start-up in a new process, timed by that process itself.
void new_process(benchmark::State &state, const char *mode)
{
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char *const argv[] = {const_cast<char *>(DORBO3_STARTUP_PROBE), const_cast<char *>(mode), nullptr};
        pid_t child;
        int spawned = posix_spawn(&child, DORBO3_STARTUP_PROBE, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char text[64] = {};
        ssize_t got = spawned == 0 ? read(out[0], text, sizeof text - 1) : -1;
        close(out[0]);
        int status = 0;
        if (spawned == 0)
            waitpid(child, &status, 0);
        double us = got > 0 ? std::atof(text) : 0;
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || us <= 0) {
            state.SkipWithError("startup_probe failed");
            return;
        }
        state.SetIterationTime(us / 1e6);
    }
}

class RatioReporter : public BestTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nstart-up, us, best of the repetitions:\n");
        ratio("startup/new-process/demo", "startup/new-process/libpng-decode");
        ratio("startup/demo", "startup/libpng-decode/warm");
        ratio("startup/demo", "startup/libpng-decode/fresh");
    }

private:
    void ratio(const std::string &ours, const std::string &peer)
    {
        auto our_time = times_.find(ours + "/manual_time");
        if (our_time == times_.end())
            our_time = times_.find(ours);
        auto peer_time = times_.find(peer + "/manual_time");
        if (peer_time == times_.end())
            peer_time = times_.find(peer);
        if (our_time != times_.end() && peer_time != times_.end())
            std::printf("  %-26s %8.0f   %-36s %8.0f   ratio %.2f\n", ours.c_str(), our_time->second,
                        peer.c_str(), peer_time->second, our_time->second / peer_time->second);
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
    benchmark::RegisterBenchmark("startup/new-process/demo", new_process, "demo")
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("startup/new-process/libpng-decode", new_process, "decode")
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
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
