#pragma once

// Where a picture goes in a window of another size.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// The picture scaled to fit the window with its shape kept, centred: by the
// largest whole factor that fits, or, in a window smaller than the picture,
// by the largest fraction that fits. The rest of the window is border.
Placement fit_picture(int window_width, int window_height, int picture_width, int picture_height);

// As fit_picture(), in a window that may be larger than the screen: no
// larger than in a window of the screen's size, which is all anyone can see
// of it, so the memory behind the picture stays bounded by the screen. In
// such a window the picture is centred in its screen-sized top-left part
// (where a window larger than the screen is seen, placed from its corner).
Placement fit_picture_on_screen(int window_width, int window_height, int picture_width, int picture_height,
                                int screen_width, int screen_height);
