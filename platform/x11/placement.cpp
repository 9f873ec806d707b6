/*
 * Works out the picture's rectangle in whole numbers, by an integer factor or else by filling the
 * tighter side; picture sizes are divisors here and must not be zero.
 */
#include "x11/placement.h"

#include <algorithm>

Placement fit_picture(int window_width, int window_height, int picture_width, int picture_height)
{
    Placement placement;
    // A 1000x700 window and a 320x200 picture give min(3, 3) = 3: 960x600, placed at 20,50.
    int factor = std::min(window_width / picture_width, window_height / picture_height);
    if (factor >= 1) {
        placement.width = picture_width * factor;
        placement.height = picture_height * factor;
    } else if (static_cast<long>(window_width) * picture_height <=
               static_cast<long>(window_height) * picture_width) {
        // The width is the tighter side.
        placement.width = window_width;
        // In a 300x200 window the same picture gets width 300 and height 300 * 200 / 320 = 187,
        // rounded down.
        placement.height = static_cast<int>(static_cast<long>(window_width) * picture_height / picture_width);
    } else {
        placement.height = window_height;
        placement.width = static_cast<int>(static_cast<long>(window_height) * picture_width / picture_height);
    }
    // Rounding down can leave a side at 0, as with a very flat picture.
    placement.width = std::max(placement.width, 1);
    placement.height = std::max(placement.height, 1);
    placement.x = (window_width - placement.width) / 2;
    placement.y = (window_height - placement.height) / 2;
    return placement;
}

Placement fit_picture_on_screen(int window_width, int window_height, int picture_width, int picture_height,
                                int screen_width, int screen_height)
{
    return fit_picture(std::min(window_width, std::max(screen_width, 1)),
                       std::min(window_height, std::max(screen_height, 1)), picture_width, picture_height);
}
