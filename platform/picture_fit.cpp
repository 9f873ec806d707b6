/*
 * Integer arithmetic without shared state: fit_picture() picks a size, by whole_factor() or else
 * by the tighter side, and centred() places it, while fit_picture_on_screen() only clamps the
 * window first. Picture sizes must not be 0, as they divide.
 */
#include "picture_fit.h"

#include <algorithm>
#include <cstdint>

int auto_scale(int area_width, int area_height, int picture_width, int picture_height)
{
    // N × w ≤ 0.85 × W, in whole numbers: 100 × N × w ≤ 85 × W.
    int64_t across = 85 * static_cast<int64_t>(area_width) / (100 * static_cast<int64_t>(picture_width));
    int64_t down = 85 * static_cast<int64_t>(area_height) / (100 * static_cast<int64_t>(picture_height));
    // A 1920 × 1080 area and a 640 × 480 picture give 2 across and 1 down, so 1.
    return static_cast<int>(std::max<int64_t>(1, std::min(across, down)));
}

int whole_factor(int space_width, int space_height, int picture_width, int picture_height)
{
    // A negative space could give a negative quotient, which fit_picture() would take for a
    // factor, as it tests only for nonzero.
    return std::max(0, std::min(space_width / picture_width, space_height / picture_height));
}

Placement centred(int space_width, int space_height, int width, int height)
{
    return Placement{(space_width - width) / 2, (space_height - height) / 2, width, height};
}

Placement fit_picture(int window_width, int window_height, int picture_width, int picture_height)
{
    int width, height;
    if (int factor = whole_factor(window_width, window_height, picture_width, picture_height)) {
        width = picture_width * factor;
        height = picture_height * factor;
    } else if (static_cast<int64_t>(window_width) * picture_height <=
               static_cast<int64_t>(window_height) * picture_width) {
        // The width is the tighter side.
        width = window_width;
        // Multiplied before dividing, to keep the fraction: 640 × 480 in 500 × 400 gives 500 × 480
        // / 640 = 375.
        height = static_cast<int>(static_cast<int64_t>(window_width) * picture_height / picture_width);
    } else {
        height = window_height;
        width = static_cast<int>(static_cast<int64_t>(window_height) * picture_width / picture_height);
    }
    // A very flat picture can round down to nothing: 1000 × 1 in 100 × 100 gets height 0, raised
    // to 1.
    return centred(window_width, window_height, std::max(width, 1), std::max(height, 1));
}

Placement fit_picture_on_screen(int window_width, int window_height, int picture_width, int picture_height,
                                int screen_width, int screen_height)
{
    // A screen size of 0 or less counts as 1.
    return fit_picture(std::min(window_width, std::max(screen_width, 1)),
                       std::min(window_height, std::max(screen_height, 1)), picture_width, picture_height);
}
