#include "wayland/fit.h"

#include <algorithm>
#include <cstdint>

#include "picture_fit.h"

namespace {

// Where no output told its size: a 4K screen's, so that a window still has
// a bound, however large a configure.
constexpr int unknown_output_side = 4096;

// Device pixels for `logical` ones at scale120/120, rounded half away from
// zero as wp_fractional_scale_v1 asks.
int device_pixels(int logical, int scale120)
{
    int64_t scaled = static_cast<int64_t>(logical) * scale120;
    return static_cast<int>((scaled + 60) / 120);
}

int side_or_default(int side) { return side > 0 ? side : unknown_output_side; }

} // namespace

DeviceLayout device_layout(int logical_width, int logical_height, int scale120, bool fractional,
                           int picture_width, int picture_height, const OutputBound &bound)
{
    const int device_width = side_or_default(bound.device_width);
    const int device_height = side_or_default(bound.device_height);
    DeviceLayout layout;
    layout.window_width = std::clamp(logical_width, 1, side_or_default(bound.logical_width));
    layout.window_height = std::clamp(logical_height, 1, side_or_default(bound.logical_height));
    if (fractional) {
        int scale = scale120 > 0 ? scale120 : 120;
        // A scale below 1 would leave fewer device pixels than the picture
        // has in a window that holds it: one device pixel a window pixel
        // then keeps the picture whole, and the viewport shrinks it.
        if (scale < 120 &&
            (device_pixels(layout.window_width, scale) < std::min(picture_width, layout.window_width) ||
             device_pixels(layout.window_height, scale) < std::min(picture_height, layout.window_height)))
            scale = 120;
        // No more device pixels than the output has: the same scale each
        // way, lowered, so the viewport does not stretch the picture.
        const int64_t fits_across = static_cast<int64_t>(device_width) * 120 / layout.window_width;
        const int64_t fits_down = static_cast<int64_t>(device_height) * 120 / layout.window_height;
        scale = static_cast<int>(
            std::max<int64_t>(1, std::min({static_cast<int64_t>(scale), fits_across, fits_down})));
        layout.viewport = true;
        layout.buffer_scale = 1;
        layout.buffer_width = std::clamp(device_pixels(layout.window_width, scale), 1, device_width);
        layout.buffer_height = std::clamp(device_pixels(layout.window_height, scale), 1, device_height);
    } else {
        // A whole scale has at least as many device pixels as window pixels.
        layout.window_width = std::min(layout.window_width, device_width);
        layout.window_height = std::min(layout.window_height, device_height);
        const int most =
            std::max(1, std::min(device_width / layout.window_width, device_height / layout.window_height));
        const int scale = std::clamp(scale120 / 120, 1, most);
        layout.buffer_scale = scale;
        layout.buffer_width = layout.window_width * scale;
        layout.buffer_height = layout.window_height * scale;
    }
    const Placement placed =
        fit_picture(layout.buffer_width, layout.buffer_height, picture_width, picture_height);
    layout.x = placed.x;
    layout.y = placed.y;
    layout.width = placed.width;
    layout.height = placed.height;
    return layout;
}

bool same_layout(const DeviceLayout &a, const DeviceLayout &b)
{
    return a.window_width == b.window_width && a.window_height == b.window_height &&
           a.buffer_width == b.buffer_width && a.buffer_height == b.buffer_height &&
           a.buffer_scale == b.buffer_scale && a.viewport == b.viewport && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height;
}

void window_size(int configured_width, int configured_height, int current_width, int current_height, int &width,
                 int &height)
{
    width = configured_width > 0 ? configured_width : current_width;
    height = configured_height > 0 ? configured_height : current_height;
}
