// The input as a camera path file: read, every keyframe interpolated over
// its hundred frames, the list released (leaks are findings too).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "campath.h"
#include "platform/error.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MemoryFile file;
    movptr head = nullptr;
    try {
        head = readcam(file.write(data, size));
    } catch (const Error &) {
        return 0;
    }
    volatile double sink = 0;
    for (movptr key = head; key; key = key->next) {
        for (int frame = 0; frame < 100; frame++) {
            double cx, cy, cz;
            interpolate(*key, frame, cx, cy, cz);
            sink = sink + cx + cy + cz;
        }
        // The keyframe's offsets are whole numbers read as int: the first
        // frame sits exactly on them.
        double cx, cy, cz;
        interpolate(*key, 0, cx, cy, cz);
        if (cx != key->x1 || cy != key->y1 || key->x1 != std::trunc(key->x1) ||
            std::fabs(key->x1) > 2147483648.0) {
            std::fprintf(stderr, "campath fuzz: keyframe offsets %a %a give first frame %a %a\n", key->x1,
                         key->y1, cx, cy);
            std::abort();
        }
    }
    freecam(head);
    return 0;
}
