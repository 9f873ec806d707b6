#pragma once

#include <memory>
#include <vector>

#include "options.h"
#include "output.h"
#include "platform/format.h"
#include "wayland/connection.h"
#include "wayland/fit.h"
#include "wayland/shm_buffers.h"

struct wl_surface;
struct wl_output;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;

// The console's pictures in an xdg-shell toplevel of a Wayland compositor.
//
// The console's frames are two picture-sized wl_shm buffers, lent by
// acquire() only once the compositor has released them. Where the window
// shows the picture at its own size, one pixel per device pixel, present()
// attaches that very buffer; otherwise it draws the picture at the largest
// whole factor into one of two window-sized buffers (in device pixels, at
// any output scale) and attaches that. The window is never smaller than the
// picture, and resizes, scale changes and configures are honoured in the
// final wait as between frames. A close request ends the process with status
// 0; a compositor gone or a protocol error is an Error.
class WaylandWindow : public Output {
public:
    WaylandWindow(std::unique_ptr<WaylandConnection> connection, const char *title, int width, int height,
                  const Format &format, const Options &options);
    ~WaylandWindow() override;
    WaylandWindow(const WaylandWindow &) = delete;
    WaylandWindow &operator=(const WaylandWindow &) = delete;

    Frame acquire() override;
    void present(const Frame &frame) override;
    bool key(bool may_wait) override;

    // The listeners' hands.
    void toplevel_configure(int width, int height, bool fullscreen);
    void toplevel_bounds(int width, int height);
    void surface_configure(unsigned serial);
    void decorated_configure(libdecor_configuration *configuration, int width, int height, bool fullscreen);
    void commit();
    void close_request() { close_requested = true; }
    void entered(wl_output *output, bool entering);
    void preferred_scale(unsigned scale120);

private:
    void destroy_objects();
    void configure();
    void wait(int timeout_ms);
    void refresh();
    DeviceLayout current_layout() const;
    int initial_scale() const;
    void show(int picture);
    void show_black();
    ShmBuffer &free_device_buffer(DeviceLayout &layout);
    void attach(ShmBuffer &buffer, const DeviceLayout &layout);
    [[noreturn]] void end_by_close();

    std::unique_ptr<WaylandConnection> connection;
    wl_surface *surface = nullptr;
    xdg_surface *shell_surface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    zxdg_toplevel_decoration_v1 *decoration = nullptr;
    libdecor *decorations = nullptr; // where libdecor draws them, with
    libdecor_frame *frame = nullptr; // the xdg toplevel its own
    wp_viewport *viewport = nullptr;
    wp_fractional_scale_v1 *fractional = nullptr;

    int picture_width, picture_height;
    Format picture_format;
    bool xrgb;                               // the console's format is the compositor's XRGB8888
    std::unique_ptr<ShmBuffers> pictures;    // the console's frames, where xrgb
    std::unique_ptr<PlainFrameMemory> plain; // the console's one frame, otherwise
    std::unique_ptr<ShmBuffers> device;      // window-sized buffers
    DeviceLayout layout;                     // of what was last attached
    long layout_id = 0;
    // What the surface was last told: a new surface's buffer scale is 1 and
    // its viewport has no destination.
    int sent_buffer_scale = 1;
    int sent_destination_width = -1, sent_destination_height = -1;

    const Options options;
    bool configured = false, fullscreen = false;
    bool asked_fullscreen = false;
    int pending_width = 0, pending_height = 0;
    bool pending_fullscreen = false;
    int bounds_width = 0, bounds_height = 0;
    int logical_width = 0, logical_height = 0;
    unsigned scale120 = 0;            // from wp_fractional_scale_v1; 0 before it told one
    std::vector<wl_output *> outputs; // those the window is on
    bool needs_commit = false;        // a configure was acknowledged since the last commit
    int last_picture = -1;            // the buffer of the last presented frame
    bool shown_black = false;
    bool close_requested = false;
};
