#pragma once

// The rules every window follows, whichever display shows it: how large it
// opens with "scale auto", where the picture goes in it, and how long a poll
// for a key may sleep. Plain numbers, so they are written once, for every
// output, and tested without a display.

// How long an output's key() may sleep on its connection when nothing was
// presented since the last poll: a program waiting for a key then sleeps
// instead of spinning, a few hundred looks a second at most, and an event
// still ends the wait as soon as it arrives.
constexpr int idle_wait_ms = 5;

// Where a picture goes in a space of another size; the rest is black.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// "scale auto": the largest whole N with N × picture_width at most 85 % of
// the area's width and N × picture_height at most 85 % of its height; at
// least 1, however small the area.
int auto_scale(int area_width, int area_height, int picture_width, int picture_height);

// The largest whole factor at which the picture fits the space each way; 0
// where it does not fit even once.
int whole_factor(int space_width, int space_height, int picture_width, int picture_height);

// A width × height rectangle centred in the space, any odd pixel left over
// going to the right and the bottom.
Placement centred(int space_width, int space_height, int width, int height);

// The picture scaled to fit the window with its shape kept, centred: by the
// largest whole factor that fits, or, in a window smaller than the picture,
// by the largest fraction that fits.
Placement fit_picture(int window_width, int window_height, int picture_width, int picture_height);

// As fit_picture(), in a window that may be larger than the screen: no
// larger than in a window of the screen's size, which is all anyone can see
// of it, so the memory behind the picture stays bounded by the screen. In
// such a window the picture is centred in its screen-sized top-left part
// (where a window larger than the screen is seen, placed from its corner).
Placement fit_picture_on_screen(int window_width, int window_height, int picture_width, int picture_height,
                                int screen_width, int screen_height);
