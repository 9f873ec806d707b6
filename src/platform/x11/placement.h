#pragma once

// Where a picture goes in a window of another size.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// The picture scaled to fit the window with its shape kept, centred: by the
// largest whole factor that fits, or, in a window smaller than the picture,
// by the largest fraction that fits. The rest of the window is border.
Placement fit_picture(int window_width, int window_height, int picture_width, int picture_height);
