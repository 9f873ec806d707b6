// Frames a second through Console::update() into a native Wayland window,
// against the floor of the same run: a bare loop that copies the same
// 320×200 picture into one of two wl_shm buffers the compositor has
// released, attaches it and commits. Both wait for a release when neither
// buffer is free, so both go at the pace the compositor gives buffers back.
// The compositor is WAYLAND_DISPLAY's when set; otherwise the program
// starts a headless weston of its own (and skips, with a message, where
// there is none). Run
//   wayland_present_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// on a shared machine: the table at the end takes the best repetition.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wayland-client.h>

#include <benchmark/benchmark.h>

#include "best_times.h"

#include "platform/console.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/surface.h"
#include "wayland/connection.h"
#include "wayland/shm_buffers.h"
#include "xdg-shell-client.h"

namespace {

constexpr int width = 320, height = 200;

void paint(uint32_t *pixels, int pitch_pixels, unsigned seed)
{
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[y * pitch_pixels + x] =
                0xff000000u | ((x * 0x010203u + y * 0x030201u + seed * 0x0f0f0fu) & 0xffffff);
}

void console_frames(benchmark::State &state)
{
    try {
        Console console;
        console.option("display wayland");
        console.open("wayland_present_bench", width, height, rgb32());
        Surface picture(width, height, rgb32());
        paint(static_cast<uint32_t *>(picture.lock()), picture.pitch() / 4, 1);
        picture.unlock();
        for (auto _ : state) {
            picture.copy(console);
            console.update();
        }
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    } catch (const Error &error) {
        state.SkipWithError(error.message());
    }
}

bool configured = false;
void on_configure(void *, xdg_surface *surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    configured = true;
}
const xdg_surface_listener surface_listener = {on_configure};

void bare_frames(benchmark::State &state)
{
    try {
        WaylandConnection wayland;
        wl_surface *surface = wl_compositor_create_surface(wayland.compositor);
        xdg_surface *shell = xdg_wm_base_get_xdg_surface(wayland.wm_base, surface);
        xdg_surface_add_listener(shell, &surface_listener, nullptr);
        xdg_toplevel *toplevel = xdg_surface_get_toplevel(shell);
        wl_surface_commit(surface);
        configured = false;
        while (!configured)
            wayland.wait(100);
        std::vector<uint32_t> picture(width * height);
        paint(picture.data(), width, 1);
        {
            ShmBuffers buffers(wayland.shm, nullptr, 2, width, height);
            for (auto _ : state) {
                int index;
                while ((index = buffers.free_buffer()) < 0)
                    wayland.wait(100);
                ShmBuffer &buffer = buffers[index];
                std::memcpy(buffer.pixels, picture.data(), picture.size() * 4);
                wl_surface_attach(surface, buffer.buffer, 0, 0);
                wl_surface_damage_buffer(surface, 0, 0, width, height);
                wl_surface_commit(surface);
                buffer.busy = true;
                wayland.handle_pending();
            }
        }
        xdg_toplevel_destroy(toplevel);
        xdg_surface_destroy(shell);
        wl_surface_destroy(surface);
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    } catch (const Error &error) {
        state.SkipWithError(error.message());
    }
}

class RatioReporter : public BestTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto a = times_.find("wayland/console/real_time"), b = times_.find("wayland/bare-shm/real_time");
        if (a == times_.end() || b == times_.end())
            return;
        std::printf("\nWayland presentation, frames a second, best of the repetitions:\n");
        std::printf("  console %8.0f fps   bare wl_shm attach + commit %8.0f fps   ratio %.2f\n", 1e6 / a->second,
                    1e6 / b->second, b->second / a->second);
    }
};

pid_t weston_pid = -1;
std::string runtime;

void stop_weston()
{
    if (weston_pid > 0) {
        kill(weston_pid, SIGTERM);
        waitpid(weston_pid, nullptr, 0);
        weston_pid = -1;
    }
    if (!runtime.empty())
        std::system(("rm -rf '" + runtime + "'").c_str());
}

// A headless weston on a socket of a private runtime folder, WAYLAND_DISPLAY
// pointed at it; false if there is no weston or it does not come up.
bool start_weston()
{
    char folder[] = "/tmp/dorbo3-bench-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    runtime = folder;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    weston_pid = fork();
    if (weston_pid < 0)
        return false;
    if (weston_pid == 0) {
        if (FILE *quiet = std::freopen("/dev/null", "w", stderr))
            (void)quiet;
        if (FILE *quiet = std::freopen("/dev/null", "w", stdout))
            (void)quiet;
        execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", "--idle-time=0",
               "--socket=bench", static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string socket = runtime + "/bench";
    struct stat info;
    for (int i = 0; i < 100 && stat(socket.c_str(), &info) != 0; i++)
        usleep(100000);
    if (stat(socket.c_str(), &info) != 0) {
        stop_weston();
        return false;
    }
    setenv("WAYLAND_DISPLAY", "bench", 1);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char *display = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && !start_weston()) {
        std::printf("wayland_present_bench: skipped, no WAYLAND_DISPLAY and no weston to start\n");
        return 0;
    }
    unsetenv("PTC_OPTIONS");
    benchmark::RegisterBenchmark("wayland/console", console_frames)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("wayland/bare-shm", bare_frames)->Unit(benchmark::kMicrosecond)->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    stop_weston();
    return 0;
}
