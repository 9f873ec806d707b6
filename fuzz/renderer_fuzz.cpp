// One sprite record with any box and any camera (NaN, infinities, huge and
// tiny values) through the renderer into a frame buffer that faults past its
// ends. Wherever the projected box is finite and below 2^52 in size, the
// result must also equal the slow reference renderer's
// (tests/support/reference_render.cpp).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "guarded_buffer.h"
#include "reference_render.h"
#include "render.h"
#include "renderer_input.h"
#include "sprite.h"

namespace {

bool modest(double edge, float offset, float zoom)
{
    const double value = (static_cast<double>(offset) + edge) * static_cast<double>(zoom);
    return std::isfinite(value) && std::fabs(value) < 4503599627370496.0; // 2^52
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static GuardedBuffer<uint32_t> at_end(64000);
    static GuardedBuffer<uint32_t> at_start(64000, GuardedBuffer<uint32_t>::Flush::start);
    static std::vector<uint32_t> expected(64000);
    static shmil record;

    FuzzInput in(data, size);
    const RendererInput input = RendererInput::read(in);
    input.fill(record);

    GuardedBuffer<uint32_t> &frame = input.guard_start() ? at_start : at_end;
    frame.fill(input.background);
    affimg(record, input.crx, input.cry, input.crz, frame.data());

    if (modest(record.x1, input.crx, input.crz) && modest(record.x2, input.crx, input.crz) &&
        modest(record.y1, input.cry, input.crz) && modest(record.y2, input.cry, input.crz)) {
        std::fill(expected.begin(), expected.end(), input.background);
        reference_affimg(record, input.crx, input.cry, input.crz, expected.data());
        if (std::memcmp(expected.data(), frame.data(), 64000 * sizeof(uint32_t)) != 0) {
            std::fprintf(stderr,
                         "renderer fuzz: box %a %a %a %a, camera %a %a %a: not the reference renderer's pixels\n",
                         record.x1, record.y1, record.x2, record.y2, static_cast<double>(input.crx),
                         static_cast<double>(input.cry), static_cast<double>(input.crz));
            std::abort();
        }
    }
    return 0;
}
