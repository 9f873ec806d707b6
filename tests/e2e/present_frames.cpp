// Presents a fixed test picture through the console, the way the demo
// presents its frames, until a key is waiting.
//   present_frames [--frames N] [--wait] [--moving]
// --frames N: stop after N frames even without a key;
// --wait: then poll key() in a tight loop like the demo's final wait;
// --moving: each frame the picture shifted one more column, so a window
// that shows an older frame than the last differs from it.
// Before the wait the console's own picture (lock()) must be the last frame
// copied onto it, or the program fails.
// Prints how it ended, so a script can tell a key from a close request
// (which ends the process before anything is printed).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "error.h"
#include "format.h"
#include "surface.h"

namespace {

// Every bit of every channel changes somewhere, so a lossy or shifted
// conversion shows.
uint32_t test_pixel(int x, int y)
{
    x %= 320;
    uint32_t r = static_cast<uint32_t>(x * 255 / 319);
    uint32_t g = static_cast<uint32_t>((x ^ y) & 0xff);
    uint32_t b = static_cast<uint32_t>(y * 255 / 199);
    return 0xff000000u | r << 16 | g << 8 | b;   // the top byte is never shown
}

} // namespace

int main(int argc, char **argv)
{
    long limit = -1;
    bool wait = false;
    bool moving = false;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            limit = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--wait"))
            wait = true;
        else if (!std::strcmp(argv[i], "--moving"))
            moving = true;
    }
    try {
        Format format(32, 0xff0000, 0xff00, 0xff, 0);
        Console console;
        console.option("dga pedantic init");
        console.open("Plinket & Dorbo", 320, 200, format, 0);
        Surface surface(320, 200, format);

        long frames = 0;
        while ((limit < 0 || frames < limit) && !console.key()) {
            auto *buffer = static_cast<uint32_t *>(surface.lock());
            for (int y = 0; y < 200; y++)
                for (int x = 0; x < 320; x++)
                    buffer[x + y * 320] = test_pixel(x + (moving ? static_cast<int>(frames) : 0), y);
            surface.unlock();
            surface.copy(console);
            console.update();
            frames++;
        }
        const void *shown = console.lock();
        bool same = std::memcmp(shown, surface.lock(), 320 * 200 * 4) == 0;
        surface.unlock();
        console.unlock();
        if (!same) {
            std::fprintf(stderr, "the console's picture is not the last frame\n");
            return 1;
        }
        if (wait)
            while (!console.key()) {
            }
        std::printf("ended by %s after %ld frames\n", console.key() ? "key" : "frame limit", frames);
        return 0;
    } catch (const Error &error) {
        error.report();
    }
}
