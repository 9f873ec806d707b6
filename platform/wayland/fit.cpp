#include "wayland/fit.h"

#include <algorithm>
#include <cstdint>

#include "picture_fit.h"

namespace {

// Device pixels for `logical` ones at scale120/120, rounded half away from
// zero as wp_fractional_scale_v1 asks.
int device_pixels(int logical, int scale120)
{
    int64_t scaled = static_cast<int64_t>(logical) * scale120;
    return static_cast<int>((scaled + 60) / 120);
}

} // namespace

DeviceLayout device_layout(int logical_width, int logical_height, int scale120, bool fractional,
                           int picture_width, int picture_height)
{
    DeviceLayout layout;
    logical_width = std::max(logical_width, picture_width);
    logical_height = std::max(logical_height, picture_height);
    if (fractional) {
        if (scale120 < 1)
            scale120 = 120;
        layout.viewport = true;
        layout.buffer_scale = 1;
        // A scale below 1 would leave fewer device pixels than the picture
        // has: the buffer then holds the picture, and the viewport shrinks it.
        layout.buffer_width = std::max(device_pixels(logical_width, scale120), picture_width);
        layout.buffer_height = std::max(device_pixels(logical_height, scale120), picture_height);
    } else {
        int scale = std::max(1, scale120 / 120);
        layout.buffer_scale = scale;
        layout.buffer_width = logical_width * scale;
        layout.buffer_height = logical_height * scale;
    }
    layout.factor =
        std::max(1, whole_factor(layout.buffer_width, layout.buffer_height, picture_width, picture_height));
    const Placement placed = centred(layout.buffer_width, layout.buffer_height, picture_width * layout.factor,
                                     picture_height * layout.factor);
    layout.x = placed.x;
    layout.y = placed.y;
    return layout;
}

bool same_layout(const DeviceLayout &a, const DeviceLayout &b)
{
    return a.buffer_width == b.buffer_width && a.buffer_height == b.buffer_height &&
           a.buffer_scale == b.buffer_scale && a.viewport == b.viewport && a.factor == b.factor && a.x == b.x &&
           a.y == b.y;
}

void window_size(int configured_width, int configured_height, bool fullscreen, int current_width,
                 int current_height, int picture_width, int picture_height, int &width, int &height)
{
    width = configured_width > 0 ? configured_width : current_width;
    height = configured_height > 0 ? configured_height : current_height;
    if (!fullscreen) {
        width = std::max(width, picture_width);
        height = std::max(height, picture_height);
    }
}
