#pragma once

// How a Wayland window's picture lands on device pixels: plain numbers, so
// every scale, and every size a compositor may ask for, can be worked out
// (and tested) without a compositor.

// What the outputs a window is on can show: the most it may ever be, so
// that no configure or scale costs more memory than a screen. 0 where no
// output told its size: then nothing is bounded by it.
struct OutputBound {
    int logical_width = 0, logical_height = 0; // in the compositor's logical pixels
    int device_width = 0, device_height = 0;   // in device pixels, what a buffer may hold
};

// One window's buffer and where the picture goes in it.
struct DeviceLayout {
    int window_width = 0, window_height = 0; // the surface's size, in logical pixels
    int buffer_width = 0, buffer_height = 0; // in device pixels
    int buffer_scale = 1;                    // wl_surface.set_buffer_scale; 1 where a viewport maps the buffer
    bool viewport = false;                   // the buffer is mapped onto the window's size by wp_viewport
    // The picture's rectangle in the buffer (fit_picture's): the rest is black.
    int x = 0, y = 0, width = 0, height = 0;
};

// The layout of a window of logical_width × logical_height at a scale given
// in 120ths (wp_fractional_scale_v1's unit: 180 is 1.5). With `fractional`
// (the compositor told the scale through wp_fractional_scale_v1 and offers
// wp_viewporter) the buffer is the window's size in device pixels, rounded,
// and a viewport maps it back: any scale is exact. Otherwise the scale is a
// whole wl_output scale, the buffer that many times the window and its
// buffer_scale the same. Either way the picture is placed by fit_picture():
// at the largest whole factor that fits the buffer, centred, so no
// compositor filtering ever touches it, or in a window smaller than the
// picture shrunk to fit it whole.
//
// The window is no larger than `bound`'s logical size and the buffer no
// larger than its device size: a larger window shows the picture in the
// part an output can show (as an X11 window larger than the screen does),
// and a scale that would need more device pixels than the output has is
// lowered until the buffer fits. However absurd the numbers, nothing
// overflows.
DeviceLayout device_layout(int logical_width, int logical_height, int scale120, bool fractional,
                           int picture_width, int picture_height, const OutputBound &bound = OutputBound());

// Whether two layouts put the same pixels in the same buffer.
bool same_layout(const DeviceLayout &a, const DeviceLayout &b);

// The window's logical size for a toplevel configure of configured_width ×
// configured_height: 0 × 0 leaves the size to the client, which keeps
// `current_*`; any other size is taken as it comes, smaller than the
// picture included (a tiling compositor's column: the picture is then
// shrunk into it, as in an X11 window a window manager made small).
void window_size(int configured_width, int configured_height, int current_width, int current_height, int &width,
                 int &height);
