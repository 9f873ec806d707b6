// The input as a PNG file, loaded into surfaces of the demo's format and of
// the three sizes the demo uses. A file that is refused must raise Error and
// leave the surface as it was.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/error.h"
#include "platform/format.h"
#include "graph.h"
#include "memory_file.h"
#include "platform/surface.h"

namespace {

uint32_t pattern(int x, int y, uint32_t seed)
{
    return seed ^ static_cast<uint32_t>(x * 2654435761u + y * 40503u);
}

// Writes a pattern into the surface, or tells whether it is still there.
bool paint(Surface &surface, int width, int height, uint32_t seed, bool check)
{
    bool same = true;
    auto *row = static_cast<unsigned char *>(surface.lock());
    for (int y = 0; y < height; y++, row += surface.pitch()) {
        auto *pixels = reinterpret_cast<uint32_t *>(row);
        for (int x = 0; x < width; x++) {
            if (check)
                same = same && pixels[x] == pattern(x, y, seed);
            else
                pixels[x] = pattern(x, y, seed);
        }
    }
    surface.unlock();
    return same;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MemoryFile file;
    static const Format format = rgb32();
    static Surface sprite(128, 128, format), rock(320, 150, format), screen(320, 200, format);
    struct Target {
        Surface &surface;
        int width, height;
    };
    const Target targets[] = {{sprite, 128, 128}, {rock, 320, 150}, {screen, 320, 200}};

    const char *path = file.write(data, size);
    for (const Target &t : targets) {
        const uint32_t seed = static_cast<uint32_t>(size);
        paint(t.surface, t.width, t.height, seed, false);
        try {
            loadpng(path, t.surface, format);
        } catch (const Error &error) {
            if (!paint(t.surface, t.width, t.height, seed, true)) {
                std::fprintf(stderr, "png fuzz: \"%s\" changed the %dx%d surface\n", error.message(), t.width,
                             t.height);
                std::abort();
            }
        }
    }
    return 0;
}
