#pragma once

#include <memory>
#include <vector>

#include "options.h"
#include "output.h"
#include "platform/format.h"
#include "wayland/connection.h"
#include "wayland/fit.h"
#include "wayland/frame_beat.h"
#include "wayland/window_buffers.h"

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

// The console's pictures in an xdg-shell toplevel of a Wayland compositor:
// the window's protocol (the toplevel from xdg-shell or libdecor,
// configures, close requests, scales, what the surface is told). What it
// shows, and the buffers that holds, are WindowBuffers' (window_buffers.h).
//
// Where the window shows the picture at its own size, one pixel per device
// pixel, present() attaches the very frame the console filled; otherwise the
// picture drawn at the largest whole factor into a window-sized buffer (in
// device pixels, at any output scale), or shrunk into a window smaller than
// it. Neither the window nor its buffers grow past what its outputs can show
// (fit.h), whatever size or scale the compositor asks for; resizes, scale changes and configures are honoured in the
// final wait as between frames, never in the middle of a frame. A close
// request ends the process with status 0; a compositor gone or a protocol
// error is an Error.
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
    // Always: frame callbacks are core Wayland (wayland/frame_beat.h).
    bool keep_pace(int frames_per_second) override;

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
    void enter_or_leave(wl_output *output, bool entering);
    void configure();
    void wait(int timeout_ms);
    void refresh();
    DeviceLayout current_layout() const;
    OutputBound output_bound() const;
    // Whether `screen` is one the window's size is chosen and bounded for:
    // one it is on, or any while it is on none.
    bool counts(const WaylandScreen &screen) const;
    int initial_scale() const;
    // The width the window chooses for itself at `scale`: the picture's,
    // or more where libdecor's title needs it.
    int own_width(int scale) const;
    int refresh_mhz() const;
    void show(int picture);
    void show_black();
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
    std::unique_ptr<WindowBuffers> buffers;
    std::unique_ptr<FrameBeat> beat; // in a paced run
    DeviceLayout layout;             // of what was last attached
    // What the surface was last told: a new surface's buffer scale is 1 and
    // its viewport has no destination.
    int sent_buffer_scale = 1;
    int sent_destination_width = -1, sent_destination_height = -1;

    const Options options;
    bool configured = false, fullscreen = false;
    bool own_size = false;        // the last configure left the window's size to it
    bool chose_on_output = false; // "scale auto" was chosen for the output the window entered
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
    bool picture_unshown = false; // the last picture waits for a buffer the compositor gives back
    bool close_requested = false;
};
