// Presents a fixed test picture through the console, the way the demo
// presents its frames, until a key is waiting.
//   present_frames [--frames N] [--wait] [--moving] [--scribble copy|lock] [--through-lock]
// --frames N: stop after N frames even without a key;
// --wait: then poll key() in a tight loop like the demo's final wait;
// --moving: each frame the picture shifted one more column, so a window
// that shows an older frame than the last differs from it;
// --scribble: straight after the last frame, a picture of another colour
// goes onto the console without an update, by copy() or written through
// lock(): the window must go on showing the last frame;
// --through-lock: each frame written straight into the console's picture
// through lock(), the byte no channel covers left 0, as a program may.
// Before the wait the console's own picture (lock()) must be the last picture
// put onto it, or the program fails.
// Prints how it ended, so a script can tell a key from a close request
// (which ends the process before anything is printed).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/surface.h"

namespace {

// Every bit of every channel changes somewhere, so a lossy or shifted
// conversion shows.
uint32_t test_pixel(int x, int y)
{
    x %= 320;
    uint32_t r = static_cast<uint32_t>(x * 255 / 319);
    uint32_t g = static_cast<uint32_t>((x ^ y) & 0xff);
    uint32_t b = static_cast<uint32_t>(y * 255 / 199);
    return 0xff000000u | r << 16 | g << 8 | b; // the top byte is never shown
}

} // namespace

int main(int argc, char **argv)
{
    long limit = -1;
    bool wait = false;
    bool moving = false;
    const char *scribble = nullptr;
    bool through_lock = false;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            limit = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--wait"))
            wait = true;
        else if (!std::strcmp(argv[i], "--moving"))
            moving = true;
        else if (!std::strcmp(argv[i], "--scribble") && i + 1 < argc)
            scribble = argv[++i];
        else if (!std::strcmp(argv[i], "--through-lock"))
            through_lock = true;
    }
    try {
        Format format = rgb32();
        Console console;
        console.option("dga pedantic init");
        console.open("Plinket & Dorbo", 320, 200, format, 0);
        Surface surface(320, 200, format);
        // Made beforehand, so it lands while the display may still be
        // taking the last frame.
        Surface scribbled(320, 200, format);
        auto *green = static_cast<uint32_t *>(scribbled.lock());
        for (int i = 0; i < 320 * 200; i++)
            green[i] = 0xff00ff00u;
        scribbled.unlock();

        long frames = 0;
        while ((limit < 0 || frames < limit) && !console.key()) {
            auto *buffer = static_cast<uint32_t *>(surface.lock());
            for (int y = 0; y < 200; y++)
                for (int x = 0; x < 320; x++)
                    buffer[x + y * 320] = test_pixel(x + (moving ? static_cast<int>(frames) : 0), y);
            if (through_lock) {
                auto *picture = static_cast<char *>(console.lock());
                for (int y = 0; y < 200; y++) {
                    auto *row = reinterpret_cast<uint32_t *>(picture + static_cast<size_t>(y) * console.pitch());
                    for (int x = 0; x < 320; x++)
                        row[x] = buffer[x + y * 320] & 0xffffffu;
                }
                console.unlock();
            }
            surface.unlock();
            if (!through_lock)
                surface.copy(console);
            console.update();
            frames++;
        }
        Surface &last = scribble ? scribbled : surface;
        if (scribble && !std::strcmp(scribble, "copy")) {
            scribbled.copy(console);
        } else if (scribble) {
            std::memcpy(console.lock(), scribbled.lock(), 320 * 200 * 4);
            scribbled.unlock();
            console.unlock();
        }
        // Written through lock(), the picture's padding byte is whatever the
        // output asked for; the channels are what was written.
        const auto *shown = static_cast<const char *>(console.lock());
        const auto *wanted = static_cast<const uint32_t *>(last.lock());
        const uint32_t compared = through_lock && !scribble ? 0xffffffu : 0xffffffffu;
        bool same = true;
        for (int y = 0; y < 200; y++) {
            const auto *row =
                reinterpret_cast<const uint32_t *>(shown + static_cast<size_t>(y) * console.pitch());
            for (int x = 0; x < 320; x++)
                same = same && ((row[x] ^ wanted[x + y * 320]) & compared) == 0;
        }
        last.unlock();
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
