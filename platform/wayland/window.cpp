#include "wayland/window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <libdecor.h>
#include <wayland-client.h>

#include "fractional-scale-v1-client.h"
#include "picture_fit.h"
#include "platform/error.h"
#include "printable.h"
#include "run_end.h"
#include "viewporter-client.h"
#include "wayland/deadline.h"
#include "wayland/stderr_lines.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// The desktop entry's name: the compositor finds the program's icon by it.
constexpr const char *app_id = "dorbo3";

// The wait for the first configure is sliced so a signal's request to end
// is never held up for long, and bounded: a compositor that never
// configures the window has shown nothing, and in a Wayland session the
// run may still play on X11.
constexpr int configure_slice_ms = 100;
constexpr int configure_wait_ms = 5000;

WaylandWindow &window_of(void *data) { return *static_cast<WaylandWindow *>(data); }

void on_surface_enter(void *data, wl_surface *, wl_output *output) { window_of(data).entered(output, true); }
void on_surface_leave(void *data, wl_surface *, wl_output *output) { window_of(data).entered(output, false); }
const wl_surface_listener surface_listener = {on_surface_enter, on_surface_leave};

void on_shell_configure(void *data, xdg_surface *, uint32_t serial) { window_of(data).surface_configure(serial); }
const xdg_surface_listener shell_surface_listener = {on_shell_configure};

void on_toplevel_configure(void *data, xdg_toplevel *, int32_t width, int32_t height, wl_array *states)
{
    bool fullscreen = false;
    const auto *state = static_cast<const uint32_t *>(states->data);
    for (size_t i = 0; i < states->size / sizeof *state; i++)
        fullscreen = fullscreen || state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
    window_of(data).toplevel_configure(width, height, fullscreen);
}
void on_toplevel_close(void *data, xdg_toplevel *) { window_of(data).close_request(); }
void on_toplevel_bounds(void *data, xdg_toplevel *, int32_t width, int32_t height)
{
    window_of(data).toplevel_bounds(width, height);
}
void on_wm_capabilities(void *, xdg_toplevel *, wl_array *) {}
const xdg_toplevel_listener toplevel_listener = {on_toplevel_configure, on_toplevel_close, on_toplevel_bounds,
                                                 on_wm_capabilities};

void on_preferred_scale(void *data, wp_fractional_scale_v1 *, uint32_t scale)
{
    window_of(data).preferred_scale(scale);
}
const wp_fractional_scale_v1_listener fractional_listener = {on_preferred_scale};

// libdecor's complaint, thrown once the library has returned to us, never
// through it. It has no place for a window of its own: a run has one window.
std::string decoration_failure;
bool decorations_out_of_memory = false;

void on_decoration_error(libdecor *, libdecor_error, const char *message)
{
    if (!decoration_failure.empty())
        return;
    try {
        decoration_failure = "the window's decorations failed: " + printable(message ? message : "");
    } catch (const std::bad_alloc &) {
        decoration_failure.clear();
        decorations_out_of_memory = true;
    }
}

// The memory that must be left for the window to be decorated by libdecor.
// Its cairo plugin draws the title with pango, fontconfig and glib, which
// end the process (a crash, or glib's abort after pages of fontconfig's
// complaints) when an allocation fails under them, at times nobody
// controls (pango sorts fonts in threads it starts as it pleases, long
// after the window opened), and libdecor tells of no failure. So where a
// limit (`ulimit -v` or `-d`) leaves less than many times what the run
// itself takes, the window goes without decorations: the run's own
// allocations, not the font libraries', are then the ones that fail, with
// their one line. Without a limit nothing is given up.
constexpr size_t decorations_headroom = size_t{512} << 20;

// Whether `bytes` more of writable memory can be had now. Only reserved,
// never touched: it costs nothing where there is no limit.
bool memory_left(size_t bytes)
{
    void *reserve =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve == MAP_FAILED)
        return false;
    munmap(reserve, bytes);
    return true;
}

// libdecor's cairo plugin fades the title out where it nears the buttons at
// the right, and at the picture's own 320 pixels "Plinket & Dorbo" fades
// from "Dor" on. A window that libdecor decorates and that chooses its own
// size is at least this wide, the picture centred on black in it, so the
// title shows whole; the compositor or the user may still make it smaller.
constexpr int decorated_width = 400;

libdecor_interface decoration_interface = {on_decoration_error, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

void on_frame_configure(libdecor_frame *frame, libdecor_configuration *configuration, void *data)
{
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height))
        width = height = 0;
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    libdecor_configuration_get_window_state(configuration, &state);
    window_of(data).decorated_configure(configuration, width, height, state & LIBDECOR_WINDOW_STATE_FULLSCREEN);
}

void on_frame_close(libdecor_frame *, void *data) { window_of(data).close_request(); }

void on_frame_commit(libdecor_frame *, void *data) { window_of(data).commit(); }

void on_dismiss_popup(libdecor_frame *, const char *, void *) {}

libdecor_frame_interface frame_interface = {on_frame_configure,
                                            on_frame_close,
                                            on_frame_commit,
                                            on_dismiss_popup,
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {}};

} // namespace

WaylandWindow::WaylandWindow(std::unique_ptr<WaylandConnection> connection_, const char *title, int width,
                             int height, const Format &format, const Options &options)
    : connection(std::move(connection_)), picture_width(width), picture_height(height),
      buffers(std::make_unique<WindowBuffers>(*connection, width, height, format)), options(options)
{
    WaylandConnection &wayland = *connection;
    int scale = options.scale > 0 ? options.scale : 1;
    logical_width = width * scale;
    logical_height = height * scale;

    surface = wl_compositor_create_surface(wayland.compositor);
    wl_surface_add_listener(surface, &surface_listener, this);
    if (wayland.fractional_scale && wayland.viewporter) {
        fractional = wp_fractional_scale_manager_v1_get_fractional_scale(wayland.fractional_scale, surface);
        wp_fractional_scale_v1_add_listener(fractional, &fractional_listener, this);
    }
    if (wayland.viewporter)
        viewport = wp_viewporter_get_viewport(wayland.viewporter, surface);
    // Decorations drawn by the compositor where it offers them; else by
    // libdecor, which owns the xdg toplevel then (and shows none where it
    // finds no plugin) if memory allows it; else none.
    // libdecor prints what it finds of its plugins: off the terminal, unless
    // libwayland was asked for its log there, which would go with it.
    std::unique_ptr<StderrLines> decoration_lines;
    if (!wayland.decoration && memory_left(decorations_headroom)) {
        if (!std::getenv("WAYLAND_DEBUG"))
            decoration_lines = std::make_unique<StderrLines>();
        decorations = libdecor_new(wayland.display, &decoration_interface);
    }
    if (decorations) {
        frame = libdecor_decorate(decorations, surface, &frame_interface, this);
        libdecor_frame_set_title(frame, title);
        libdecor_frame_set_app_id(frame, app_id);
        libdecor_frame_set_min_content_size(frame, width, height);
        libdecor_frame_map(frame);
        logical_width = own_width(scale);
    } else {
        shell_surface = xdg_wm_base_get_xdg_surface(wayland.wm_base, surface);
        xdg_surface_add_listener(shell_surface, &shell_surface_listener, this);
        toplevel = xdg_surface_get_toplevel(shell_surface);
        xdg_toplevel_add_listener(toplevel, &toplevel_listener, this);
        xdg_toplevel_set_title(toplevel, title);
        xdg_toplevel_set_app_id(toplevel, app_id);
        xdg_toplevel_set_min_size(toplevel, width, height);
        if (wayland.decoration) {
            decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(wayland.decoration, toplevel);
            zxdg_toplevel_decoration_v1_set_mode(decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
        if (options.fullscreen)
            xdg_toplevel_set_fullscreen(toplevel, nullptr);
    }
    // No buffer before the compositor has configured the window (libdecor
    // commits the surface itself when mapped).
    if (!frame)
        wl_surface_commit(surface);
    try {
        Deadline deadline(configure_wait_ms);
        while (!configured) {
            if (deadline.passed())
                connection->fail("the Wayland compositor did not configure the window within " +
                                 std::to_string(configure_wait_ms / 1000) + " seconds");
            wait(deadline.left(configure_slice_ms));
        }
        // The first buffer: where it cannot be made, nothing was shown.
        refresh();
    } catch (const Error &error) {
        // No destructor runs for a window that never opened.
        destroy_objects();
        // What libdecor said may be why: part of the one line.
        std::string said = decoration_lines ? decoration_lines->lines() : std::string();
        if (!said.empty())
            throw Error(std::string(error.message()) + " (libdecor: " + said + ")");
        throw;
    } catch (...) {
        destroy_objects();
        throw;
    }
    decoration_lines.reset();
    connection->end_on_failure = true;
    wait(0);
}

WaylandWindow::~WaylandWindow()
{
    if (beat) {
        // The compositor gone or failing ends the process from here too,
        // as from any other wait; nothing throws out of a destructor.
        try {
            beat->finish([this](int timeout_ms) { wait(timeout_ms); });
        } catch (...) {
        }
    }
    destroy_objects();
    buffers.reset();
    wl_display_flush(connection->display);
}

void WaylandWindow::destroy_objects()
{
    beat.reset(); // its callback and feedback, before the surface they are of
    if (frame)
        libdecor_frame_unref(frame);
    if (decorations)
        libdecor_unref(decorations);
    if (decoration)
        zxdg_toplevel_decoration_v1_destroy(decoration);
    if (toplevel)
        xdg_toplevel_destroy(toplevel);
    if (shell_surface)
        xdg_surface_destroy(shell_surface);
    if (fractional)
        wp_fractional_scale_v1_destroy(fractional);
    if (viewport)
        wp_viewport_destroy(viewport);
    if (surface)
        wl_surface_destroy(surface);
    frame = nullptr;
    decorations = nullptr;
    decoration = nullptr;
    toplevel = nullptr;
    shell_surface = nullptr;
    fractional = nullptr;
    viewport = nullptr;
    surface = nullptr;
}

int WaylandWindow::initial_scale() const
{
    if (!options.scale_auto)
        return options.scale > 0 ? options.scale : 1;
    if (bounds_width > 0 && bounds_height > 0)
        return auto_scale(bounds_width, bounds_height, picture_width, picture_height);
    // The output the window is on; before it is on any (the compositor
    // tells only once it shows it), the scale that suits every output, so
    // that the window is not too large for the one it opens on. entered()
    // then chooses again for that one.
    int scale = 0;
    for (const auto &screen : connection->screens) {
        if (!counts(*screen))
            continue;
        int width, height;
        screen->logical_size(width, height);
        if (width > 0 && height > 0) {
            const int fits = auto_scale(width, height, picture_width, picture_height);
            scale = scale ? std::min(scale, fits) : fits;
        }
    }
    return scale ? scale : 1;
}

void WaylandWindow::toplevel_configure(int width, int height, bool now_fullscreen)
{
    pending_width = width;
    pending_height = height;
    pending_fullscreen = now_fullscreen;
}

void WaylandWindow::toplevel_bounds(int width, int height)
{
    bounds_width = width;
    bounds_height = height;
}

void WaylandWindow::surface_configure(unsigned serial)
{
    configure();
    xdg_surface_ack_configure(shell_surface, serial);
}

void WaylandWindow::decorated_configure(libdecor_configuration *configuration, int width, int height,
                                        bool now_fullscreen)
{
    // libdecor 0.1.1 makes its xdg toplevel only once it has the
    // compositor's globals, and asking for full screen before crashes it.
    if (options.fullscreen && !asked_fullscreen) {
        libdecor_frame_set_fullscreen(frame, nullptr);
        asked_fullscreen = true;
    }
    toplevel_configure(width, height, now_fullscreen);
    configure();
    const DeviceLayout next = current_layout();
    libdecor_state *state = libdecor_state_new(next.window_width, next.window_height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
}

void WaylandWindow::commit()
{
    wl_surface_commit(surface);
    needs_commit = false;
}

void WaylandWindow::wait(int timeout_ms)
{
    if (decorations) {
        // As libdecor asks: its plugin may wait on event sources of its own
        // beside the display. What it read and could not make sense of (a
        // hangup, an error) is the connection's to name.
        if (libdecor_dispatch(decorations, timeout_ms) < 0)
            connection->check();
        connection->wait(0);
    } else {
        connection->wait(timeout_ms);
    }
    if (decorations_out_of_memory)
        connection->out_of_memory = true;
    connection->check_listeners();
    if (!decoration_failure.empty())
        connection->fail(decoration_failure);
}

void WaylandWindow::configure()
{
    if (!configured && options.scale_auto) {
        int scale = initial_scale();
        logical_width = own_width(scale);
        logical_height = picture_height * scale;
    }
    fullscreen = pending_fullscreen;
    own_size = pending_width <= 0 && pending_height <= 0 && !fullscreen;
    window_size(pending_width, pending_height, logical_width, logical_height, logical_width, logical_height);
    configured = true;
    needs_commit = true;
}

void WaylandWindow::entered(wl_output *output, bool entering)
{
    try {
        enter_or_leave(output, entering);
    } catch (const std::bad_alloc &) {
        connection->out_of_memory = true;
    }
}

void WaylandWindow::enter_or_leave(wl_output *output, bool entering)
{
    // The same output bound by another part of the program (libdecor's
    // plugin binds its own) is entered too, under that binding's proxy.
    if (!connection->screen_of(output))
        return;
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
    if (entering)
        outputs.push_back(output);
    // "scale auto" chosen before the window was on an output: chosen again
    // for the one it opened on, once, where the size is still the window's
    // own to choose.
    if (!entering || !options.scale_auto || chose_on_output || !configured || !own_size || bounds_width > 0)
        return;
    chose_on_output = true;
    const int scale = initial_scale();
    if (own_width(scale) == logical_width && picture_height * scale == logical_height)
        return;
    logical_width = own_width(scale);
    logical_height = picture_height * scale;
    if (frame) {
        // libdecor draws its frame around the content size it is told.
        const DeviceLayout next = current_layout();
        libdecor_state *state = libdecor_state_new(next.window_width, next.window_height);
        libdecor_frame_commit(frame, state, nullptr);
        libdecor_state_free(state);
    }
}

int WaylandWindow::own_width(int scale) const
{
    return frame ? std::max(picture_width * scale, decorated_width) : picture_width * scale;
}

void WaylandWindow::preferred_scale(unsigned scale) { scale120 = scale; }

bool WaylandWindow::counts(const WaylandScreen &screen) const
{
    auto on = [this](const WaylandScreen &which) {
        return std::find(outputs.begin(), outputs.end(), which.output) != outputs.end();
    };
    if (on(screen))
        return true;
    // On none that is still there: every one counts.
    for (const auto &other : connection->screens)
        if (on(*other))
            return false;
    return true;
}

OutputBound WaylandWindow::output_bound() const
{
    // The outputs the window is on; before it is on any, every output, as
    // it may open on any of them.
    OutputBound bound;
    for (const auto &screen : connection->screens) {
        if (!counts(*screen))
            continue;
        int logical_width, logical_height;
        screen->logical_size(logical_width, logical_height);
        int device_width = screen->mode_width, device_height = screen->mode_height;
        if (device_width <= 0 || device_height <= 0) {
            device_width = static_cast<int>(std::min<int64_t>(INT32_MAX, int64_t{logical_width} * screen->scale));
            device_height =
                static_cast<int>(std::min<int64_t>(INT32_MAX, int64_t{logical_height} * screen->scale));
        }
        bound.logical_width = std::max(bound.logical_width, logical_width);
        bound.logical_height = std::max(bound.logical_height, logical_height);
        bound.device_width = std::max(bound.device_width, device_width);
        bound.device_height = std::max(bound.device_height, device_height);
    }
    return bound;
}

DeviceLayout WaylandWindow::current_layout() const
{
    const OutputBound bound = output_bound();
    if (scale120 > 0)
        return device_layout(logical_width, logical_height, static_cast<int>(scale120), true, picture_width,
                             picture_height, bound);
    // The largest scale of the outputs the window is on, so it is sharp on
    // each; before it is on any, that of the only output there is.
    int scale = 1;
    for (wl_output *output : outputs)
        if (WaylandScreen *screen = connection->screen_of(output))
            scale = std::max(scale, screen->scale);
    if (outputs.empty() && connection->screens.size() == 1)
        scale = connection->screens.front()->scale;
    return device_layout(logical_width, logical_height,
                         static_cast<int>(std::min<int64_t>(INT32_MAX / 120, scale)) * 120, false, picture_width,
                         picture_height, bound);
}

void WaylandWindow::attach(ShmBuffer &buffer, const DeviceLayout &next)
{
    layout = next;
    // Surface state lasts from commit to commit: sent again only when it
    // changes, so a frame costs the compositor no more than its buffer.
    if (sent_buffer_scale != layout.buffer_scale) {
        wl_surface_set_buffer_scale(surface, layout.buffer_scale);
        sent_buffer_scale = layout.buffer_scale;
    }
    int destination_width = layout.viewport ? layout.window_width : -1;
    int destination_height = layout.viewport ? layout.window_height : -1;
    if (viewport &&
        (sent_destination_width != destination_width || sent_destination_height != destination_height)) {
        wp_viewport_set_destination(viewport, destination_width, destination_height);
        sent_destination_width = destination_width;
        sent_destination_height = destination_height;
    }
    wl_surface_attach(surface, buffer.buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, buffer.width, buffer.height);
    if (beat)
        beat->committing(surface, true);
    wl_surface_commit(surface);
    buffers->attached(buffer);
    needs_commit = false;
}

// Where the compositor keeps every buffer, nothing is attached: what was
// to be shown is shown once it gives one back (refresh()), if no later frame is.
void WaylandWindow::show(int picture)
{
    DeviceLayout next = current_layout();
    ShmBuffer *buffer = buffers->show(picture, next, !beat || !beat->lost_beat());
    picture_unshown = !buffer;
    if (buffer)
        attach(*buffer, next);
    else if (needs_commit)
        commit();
}

void WaylandWindow::show_black()
{
    DeviceLayout next = current_layout();
    if (ShmBuffer *buffer = buffers->black(next)) {
        attach(*buffer, next);
        shown_black = true;
    } else if (needs_commit) {
        commit();
    }
}

// After events: what a configure or a new scale asks of what is shown.
void WaylandWindow::refresh()
{
    bool changed = !same_layout(current_layout(), layout);
    if (last_picture >= 0 && (changed || picture_unshown))
        show(last_picture);
    else if (last_picture < 0 && (changed || !shown_black))
        show_black();
    else if (needs_commit)
        commit();
}

Frame WaylandWindow::acquire()
{
    // What the compositor sent was read at the end of the last present(), or
    // of opening; from here to the end of present() only releases are.
    refresh();
    return buffers->lend(!beat || !beat->lost_beat());
}

void WaylandWindow::present(const Frame &frame)
{
    buffers->take_back(frame);
    if (close_requested)
        end_by_close();
    last_picture = frame.buffer;
    if (beat) {
        beat->output_refresh(refresh_mhz());
        beat->wait_for_turn([this](int timeout_ms) { wait(timeout_ms); },
                            [this] {
                                beat->committing(surface, false);
                                commit();
                            });
        // What came meanwhile, as after any wait: a close ends the run before
        // the frame, a configure is answered with it.
        if (close_requested)
            end_by_close();
    }
    show(frame.buffer);
    wait(0);
    refresh();
}

bool WaylandWindow::keep_pace(int frames_per_second)
{
    beat = std::make_unique<FrameBeat>(frames_per_second, connection->presentation);
    return true;
}

int WaylandWindow::refresh_mhz() const
{
    // The output the window is on, else the only one there is.
    for (wl_output *output : outputs)
        if (WaylandScreen *screen = connection->screen_of(output))
            if (screen->refresh_mhz > 0)
                return screen->refresh_mhz;
    if (connection->screens.size() == 1)
        return connection->screens.front()->refresh_mhz;
    return 0;
}

bool WaylandWindow::key(bool may_wait)
{
    if (connection->key_pressed())
        return true;
    wait(may_wait ? idle_wait_ms : 0);
    // A close request is acted on by the next present(): in the wait for a
    // key after the last frame, as in an X11 window, only a key ends the run.
    refresh();
    return connection->key_pressed();
}

void WaylandWindow::end_by_close() { end_run(0); }

std::unique_ptr<Output> open_wayland_output(const char *title, int width, int height, const Format &format,
                                            const Options &options)
{
    auto connection = std::make_unique<WaylandConnection>();
    return std::make_unique<WaylandWindow>(std::move(connection), title, width, height, format, options);
}
