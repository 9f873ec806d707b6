// Frames a second through Console::update() into a window, against the
// floors of the same run: a bare loop of XShmPutImage + XSync of the same
// 320×200 picture, the same loop with the picture copied into the segment
// before each put (what copying a frame onto the console costs when each
// put is waited for: the server then reads memory just written on another
// core; at scale 1 the console overlaps the two with a second segment), and
// at "scale 3" a naive loop that replicates each pixel into a 960×600 image
// before putting it the same way (the console's window, on a server with
// RENDER as Xvfb is, has the server enlarge it instead: the frame goes at
// its own size into a pixmap, x11/frame_route.h). The display is
// $DISPLAY when set; otherwise the program starts an Xvfb of its own (and
// skips, with a message, where there is none). Run
//   present_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
// on a shared machine: the table at the end takes the best repetition.

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <benchmark/benchmark.h>

#include "best_times.h"

#include "platform/console.h"
#include "platform/format.h"
#include "platform/surface.h"

namespace {

constexpr int width = 320, height = 200;

// A picture with something in every pixel, so no layer can take a shortcut.
void paint(uint32_t *pixels, int pitch_pixels, unsigned seed)
{
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[y * pitch_pixels + x] = (x * 0x010203u + y * 0x030201u + seed * 0x0f0f0fu) & 0xffffff;
}

void console_frames(benchmark::State &state, int scale)
{
    try {
        Console console;
        if (scale != 1)
            console.option(("scale " + std::to_string(scale)).c_str());
        console.open("present_bench", width, height, rgb32());
        Surface picture(width, height, rgb32());
        paint(static_cast<uint32_t *>(picture.lock()), picture.pitch() / 4, 1);
        picture.unlock();
        for (auto _ : state) {
            picture.copy(console);
            console.update();
        }
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

// A window of w × h on its own connection, and a shared image of that size.
class BareWindow {
public:
    BareWindow(int w, int h)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        int screen = DefaultScreen(display);
        if (!XShmQueryExtension(display) || DefaultDepth(display, screen) != 24)
            return;
        XSetWindowAttributes attributes{};
        attributes.event_mask = StructureNotifyMask;
        window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWEventMask, &attributes);
        gc = XCreateGC(display, window, 0, nullptr);
        XMapWindow(display, window);
        for (XEvent event;;) {
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                break;
        }
        image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, nullptr, &segment,
                                static_cast<unsigned>(w), static_cast<unsigned>(h));
        segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
        segment.shmaddr = image->data = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = True;
        XShmAttach(display, &segment);
        XSync(display, False);
        shmctl(segment.shmid, IPC_RMID, nullptr);
        ready = true;
    }
    ~BareWindow()
    {
        if (image) {
            XShmDetach(display, &segment);
            XSync(display, False);
            image->data = nullptr;
            XDestroyImage(image);
            shmdt(segment.shmaddr);
        }
        if (gc)
            XFreeGC(display, gc);
        if (window)
            XDestroyWindow(display, window);
        if (display)
            XCloseDisplay(display);
    }
    void put()
    {
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(image->width),
                     static_cast<unsigned>(image->height), False);
        XSync(display, False);
    }

    bool ready = false;
    XImage *image = nullptr;

private:
    Display *display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XShmSegmentInfo segment{};
};

void bare_frames(benchmark::State &state, int scale)
{
    BareWindow bare(width * scale, height * scale);
    if (!bare.ready) {
        state.SkipWithError("no depth-24 display with shared memory");
        return;
    }
    paint(reinterpret_cast<uint32_t *>(bare.image->data), bare.image->bytes_per_line / 4, 1);
    // (At a scale, only the top-left 320×200 is painted: the put is the same.)
    for (auto _ : state)
        bare.put();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void bare_copy_frames(benchmark::State &state)
{
    BareWindow bare(width, height);
    if (!bare.ready) {
        state.SkipWithError("no depth-24 display with shared memory");
        return;
    }
    std::vector<uint32_t> picture(width * height);
    paint(picture.data(), width, 1);
    for (auto _ : state) {
        std::memcpy(bare.image->data, picture.data(), picture.size() * 4);
        benchmark::ClobberMemory();
        bare.put();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void naive_scaled_frames(benchmark::State &state, int scale)
{
    BareWindow bare(width * scale, height * scale);
    if (!bare.ready) {
        state.SkipWithError("no depth-24 display with shared memory");
        return;
    }
    std::vector<uint32_t> picture(width * height);
    paint(picture.data(), width, 1);
    auto *target = reinterpret_cast<uint32_t *>(bare.image->data);
    int target_pitch = bare.image->bytes_per_line / 4;
    for (auto _ : state) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                for (int dy = 0; dy < scale; dy++)
                    for (int dx = 0; dx < scale; dx++)
                        target[(y * scale + dy) * target_pitch + x * scale + dx] = picture[y * width + x];
        benchmark::ClobberMemory();
        bare.put();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The console table as usual, then each console figure against its floor.
class RatioReporter : public BestTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\npresentation, frames a second, best of the repetitions:\n");
        compare("scale 1", "present/console/scale1", "present/bare-shm/scale1", "bare XShmPutImage");
        compare("scale 1", "present/console/scale1", "present/bare-copy-shm/scale1", "memcpy + put");
        compare("scale 3", "present/console/scale3", "present/naive-shm/scale3", "naive replicate");
        compare("scale 3", "present/console/scale3", "present/bare-shm/scale3", "bare XShmPutImage");
    }

private:
    void compare(const char *label, const std::string &ours, const std::string &floor, const char *floor_name)
    {
        // With real time measured, the runs carry a suffix.
        auto a = times_.find(ours + "/real_time"), b = times_.find(floor + "/real_time");
        if (a == times_.end() || b == times_.end())
            return;
        // Times are in microseconds (the unit the benchmarks report in).
        std::printf("  %-8s console %8.0f fps   %-17s %8.0f fps   ratio %.2f\n", label, 1e6 / a->second,
                    floor_name, 1e6 / b->second, b->second / a->second);
    }
};

pid_t xvfb_pid = -1;

void stop_xvfb()
{
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = -1;
    }
}

// Starts Xvfb on a free display and points DISPLAY at it; false if there is
// no Xvfb or it does not come up.
bool start_xvfb()
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    xvfb_pid = fork();
    if (xvfb_pid < 0)
        return false;
    if (xvfb_pid == 0) {
        close(ready[0]);
        std::string fd = std::to_string(ready[1]);
        if (FILE *quiet = std::freopen("/dev/null", "w", stderr))
            (void)quiet;
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        stop_xvfb();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (!start_xvfb()) {
            std::printf("present_bench: skipped, no DISPLAY and no Xvfb to start\n");
            return 0;
        }
    }
    // The console's own defaults, whatever the caller's environment says.
    unsetenv("PTC_OPTIONS");

    benchmark::RegisterBenchmark("present/console/scale1", console_frames, 1)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("present/bare-shm/scale1", bare_frames, 1)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("present/bare-copy-shm/scale1", bare_copy_frames)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("present/console/scale3", console_frames, 3)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("present/bare-shm/scale3", bare_frames, 3)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("present/naive-shm/scale3", naive_scaled_frames, 3)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    stop_xvfb();
    return 0;
}
