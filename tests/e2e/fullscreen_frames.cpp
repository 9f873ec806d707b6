// Opens the console as the demo does, for a picture of any size, and
// presents a test picture until a key is waiting.
//   fullscreen_frames WIDTH HEIGHT [--exact] [--error-after N]
// --exact: leave out "dga pedantic init", so only a mode of exactly that size serves;
// --error-after N: end through an Error after N frames, as a failing load would;
// --terminate-after N: end in std::terminate after N frames;
// --spare-descriptors N: before the console opens, lower the open-file limit
// so that only N descriptors are left, as in a process that has used them up.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/surface.h"

namespace {

void leave_descriptors(int spare)
{
    int highest = 2;
    for (int fd = 0; fd < 4096; fd++)
        if (fcntl(fd, F_GETFD) >= 0)
            highest = fd;
    // Free numbers below the highest open one are taken too, and kept.
    while (true) {
        int filler = open("/dev/null", O_RDONLY);
        if (filler < 0 || filler > highest) {
            if (filler >= 0)
                close(filler);
            break;
        }
    }
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(highest + 1 + spare);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::perror("setrlimit");
        std::exit(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fullscreen_frames WIDTH HEIGHT [--exact] [--error-after N]\n");
        return 2;
    }
    int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    bool exact = false;
    long error_after = -1, terminate_after = -1;
    for (int i = 3; i < argc; i++) {
        if (!std::strcmp(argv[i], "--exact"))
            exact = true;
        else if (!std::strcmp(argv[i], "--error-after") && i + 1 < argc)
            error_after = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--terminate-after") && i + 1 < argc)
            terminate_after = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--spare-descriptors") && i + 1 < argc)
            leave_descriptors(std::atoi(argv[++i]));
    }
    try {
        Format format = rgb32();
        Console console;
        if (!exact)
            console.option("dga pedantic init");
        console.open("Plinket & Dorbo", width, height, format, 0);
        Surface surface(width, height, format);
        long frames = 0;
        while (!console.key()) {
            if (frames == error_after)
                throw Error("test failure in the middle of the run");
            if (frames == terminate_after)
                std::terminate();
            auto *buffer = static_cast<uint32_t *>(surface.lock());
            // Orange inside a one-pixel frame of green: shows where the picture's edges land.
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    buffer[x + y * width] =
                        (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0x00ff00 : 0xff8040;
            surface.unlock();
            surface.copy(console);
            console.update();
            frames++;
        }
        std::printf("ended by key after %ld frames\n", frames);
        return 0;
    } catch (const Error &error) {
        error.report();
    }
}
