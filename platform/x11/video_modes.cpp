/*
 * One pass over the list keeps the index of the best candidate so far, while an exact match ends
 * the search at once.
 */
#include "x11/video_modes.h"

int choose_mode(const std::vector<ModeSize> &modes, int width, int height, bool nearest_larger)
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(modes.size()); i++) {
        const ModeSize &mode = modes[i];
        if (!nearest_larger) {
            if (mode.width == width && mode.height == height)
                return i;
            continue;
        }
        if (mode.width < width || mode.height < height)
            continue;
        if (best < 0)
            best = i;
        else {
            // Widened before multiplying, so large sizes cannot overflow int. For 640 × 400, a 640
            // × 480 mode (307200) beats 800 × 600 (480000).
            long long area = static_cast<long long>(mode.width) * mode.height;
            long long best_area = static_cast<long long>(modes[best].width) * modes[best].height;
            if (area < best_area || (area == best_area && mode.width < modes[best].width))
                best = i;
        }
    }
    return best;
}
