#pragma once

// How a Wayland window's picture lands on device pixels: plain numbers, so
// every scale can be worked out (and tested) without a compositor.

// One window's buffer and where the picture goes in it.
struct DeviceLayout {
    int buffer_width = 0, buffer_height = 0; // in device pixels
    int buffer_scale = 1;                    // wl_surface.set_buffer_scale; 1 where a viewport maps the buffer
    bool viewport = false;                   // the buffer is mapped onto the window's logical size by wp_viewport
    int factor = 1;                          // each picture pixel is a factor × factor block of device pixels
    int x = 0, y = 0;                        // the picture's top-left corner in the buffer; the rest is black
};

// The layout of a window of logical_width × logical_height at a scale given
// in 120ths (wp_fractional_scale_v1's unit: 180 is 1.5). With `fractional`
// (the compositor told the scale through wp_fractional_scale_v1 and offers
// wp_viewporter) the buffer is the window's size in device pixels, rounded,
// and a viewport maps it back: any scale is exact. Otherwise the scale is a
// whole wl_output scale, the buffer that many times the window and its
// buffer_scale the same. Either way the picture is drawn at the largest
// whole factor that fits the buffer, centred, so no compositor filtering
// ever touches it. A window smaller than the picture is taken as the
// picture's size: the window is never smaller than it.
DeviceLayout device_layout(int logical_width, int logical_height, int scale120, bool fractional,
                           int picture_width, int picture_height);

// Whether two layouts put the same pixels in the same buffer.
bool same_layout(const DeviceLayout &a, const DeviceLayout &b);

// The window's logical size for a toplevel configure of configured_width ×
// configured_height: 0 × 0 leaves the size to the client, which keeps
// `current_*`; a size smaller than the picture is the picture's (the
// compositor only suggests it), except in full screen, where the size is
// the output's and is taken as it comes.
void window_size(int configured_width, int configured_height, bool fullscreen, int current_width,
                 int current_height, int picture_width, int picture_height, int &width, int &height);
