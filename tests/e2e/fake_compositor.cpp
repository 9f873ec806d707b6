// A Wayland compositor for one test client, showing nothing: it offers just
// what a window needs (wl_compositor, wl_shm, one wl_output, xdg_wm_base 4,
// wp_viewporter, server-side decorations and, when asked, a fractional
// scale), configures the toplevel as told, and records what the client
// commits. Real compositors cannot be told to suggest toplevel bounds, to
// prefer a fractional scale or to refuse a request; this one can.
//   fake_compositor --socket NAME --record DIR [--output WxH@SCALE]
//       [--scale120 N] [--late-scale] [--bounds WxH] [--size WxH]
//       [--error-on-commit N] [--vanish-on-commit N] [--keep-buffers] [--held-key]
//       [--no-configure] [--error-text TEXT] [--display-error CODE]
//       [--compositor-version N] [--close-on-commit N] [--no-decorations]
//       [--answer silence|garbage|globals-only]
//       [--fullscreen] [--second-output WxH@SCALE] [--two-seats]
//       [--refresh HZ [--refresh-stops FROM_S:FOR_S]]
// --socket: the socket's name in XDG_RUNTIME_DIR;
// --record: every commit with a buffer adds a line to DIR/commits.txt,
//   "buffer WxH FORMAT scale S destination WxH|none", and when the client
//   leaves (or on SIGTERM) the last buffer's bytes go to DIR/last.png, its
//   padding or alpha byte as the PNG's alpha;
// --output: the output's current mode and scale (1920x1080@1);
// --scale120: wp_fractional_scale_v1 is offered and prefers N/120, told as
//   soon as the client asks; with --late-scale only once the surface has
//   entered the output, after its first buffer, as most compositors do;
// --bounds: xdg_toplevel.configure_bounds before the first configure (0x0:
//   bounds sent, and unknown);
// --size: the size the first configure asks for (0x0: the client's choice);
// --error-on-commit: the Nth wl_surface.commit draws a protocol error;
// --vanish-on-commit: at the Nth commit the compositor is gone at once;
// --keep-buffers: no buffer is ever released, so the client ends up waiting
//   for one for good;
// --held-key: a wl_seat with a keyboard, whose focus comes with the
//   window's first buffer while a key (Enter) is already held, as when the
//   program was started from a terminal by it; the key is released straight
//   after, and "held key released" printed. Each SIGUSR1 then presses and
//   releases another key (space) and prints "key pressed".
// --no-configure: the toplevel is never configured;
// --error-text: the text of --error-on-commit's error;
// --display-error: --error-on-commit's error is wl_display's error CODE
//   (0 invalid object, 1 invalid method, 2 no memory, 3 implementation);
// --compositor-version: wl_compositor is offered at version N (4);
// --close-on-commit: at the Nth commit the toplevel is asked to close;
// --no-decorations: no server-side decorations offered, as weston and
//   GNOME do not: the client draws its own (libdecor);
// --answer: instead of any of the above, the socket accepts a client and
//   then says nothing, sends it bytes that are no Wayland message, or lists
//   the globals a window needs but never says it has listed them all.
// --fullscreen: the configure's states say full screen;
// --second-output: a second wl_output of that mode and scale, listed after
//   the first, where the window is put (its one wl_surface.enter), as a
//   compositor puts a new window on the focused output;
// --two-seats: two wl_seats, each with a keyboard; the focus of both comes
//   with the window's first buffer, and each SIGUSR1 presses and releases
//   space on the second seat's keyboard only, and prints "key pressed".
// --refresh: the output refreshes HZ times a second (up to three decimals,
//   as 59.94) on the monotonic clock, on a grid set at start that never
//   drifts, and wl_output.mode says so. Like a compositor that copies shm
//   buffers, each refresh shows the latest buffer committed since the one
//   before and releases it; a buffer superseded before any refresh showed
//   it is released there too. The frame callbacks of every commit so far
//   are done there, not at the commit. wp_presentation is offered: a
//   commit's feedback is presented at the refresh that showed it, or
//   discarded if a later buffer came first. Each refresh adds a line
//   "REFRESH ID" to DIR/refreshes.txt, ID the number of the commit with a
//   buffer on screen (counted as commits.txt's lines; 0 before any), and
//   "missed N refreshes" is printed at the end where the compositor woke
//   too late for some;
// --refresh-stops: from FROM_S seconds after the first buffer, for FOR_S
//   seconds, the output does not refresh at all, as when a compositor
//   hides the window: no callbacks, no feedback, no releases; then it
//   refreshes again on the same grid.
// Like a real compositor it refuses a buffer before the first configure is
// acknowledged and a buffer whose size is not a multiple of its scale.
// Without --refresh, every commit's buffer is released at once (unless
// --keep-buffers) and its frame callbacks done, so the client never waits
// on it.
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <png.h>
#include <wayland-server.h>

#include "fractional-scale-v1-server.h"
#include "presentation-time-server.h"
#include "viewporter-server.h"
#include "xdg-decoration-unstable-v1-server.h"
#include "xdg-shell-server.h"

namespace {

struct Settings {
    const char *socket = nullptr;
    std::string record;
    int output_width = 1920, output_height = 1080, output_scale = 1;
    int scale120 = 0;
    bool late_scale = false;
    bool bounds = false;
    int bounds_width = 0, bounds_height = 0;
    int size_width = 0, size_height = 0;
    long error_on_commit = 0, vanish_on_commit = 0;
    bool keep_buffers = false;
    bool held_key = false;
    bool no_configure = false;
    std::string error_text;
    int display_error = -1;
    int compositor_version = 4;
    long close_on_commit = 0;
    bool no_decorations = false;
    std::string answer;
    bool fullscreen = false;
    int second_width = 0, second_height = 0, second_scale = 1; // no second output where 0
    bool two_seats = false;
    long refresh_mhz = 0;      // no refresh of its own where 0
    int64_t stop_from_ns = -1; // from the first buffer; no stop where negative
    int64_t stop_for_ns = 0;
};

// The user data of the second output's and the second seat's resources
// (and of that seat's keyboards): the first ones have none.
char second_tag;

Settings settings;
wl_display *display = nullptr;
long commits = 0;
FILE *commit_log = nullptr;
std::vector<wl_resource *> outputs;   // the client's wl_output objects
std::vector<wl_resource *> keyboards; // the client's wl_keyboard objects
wl_resource *focus = nullptr;         // the surface the keyboard's focus is on

// The last committed buffer, copied: the client may reuse it once released.
int last_width = 0, last_height = 0;
// Rows are packed without gaps, width * 4 bytes each, whatever stride the client used. Empty until
// a buffer has been recorded.
std::vector<uint8_t> last_pixels; // B, G, R, padding: XRGB8888's bytes

// The buffer a surface has attached but not committed; forgotten if the
// client destroys it first.
struct AttachedBuffer {
    // Linked into the buffer's destroy signal exactly while buffer is non-null. detach and
    // forget_buffer both rely on this to unlink it once and not twice.
    wl_listener gone; // first: the listener is the record
    wl_resource *buffer = nullptr;
};

// With --refresh, a commit no refresh has taken yet: its buffer (none where
// it attached no new one), and who waits to hear of it.
struct Update {
    AttachedBuffer buffer;
    long id = 0; // its number among the commits with a buffer, 0 for none
    std::vector<wl_resource *> callbacks, feedbacks;
};

// With --refresh: the commits with a buffer counted, the one on screen, the
// grid of refreshes and the refreshes missed on it.
long buffer_commits = 0;
long shown = 0;
FILE *refresh_log = nullptr;
int64_t grid_start_ns = 0, first_buffer_ns = -1;
int64_t next_tick = 0;
long missed = 0;
// Set once the client is being torn down: its objects may be gone already,
// and nobody is left to tell.
bool leaving = false;

struct Surface {
    wl_resource *resource = nullptr;
    bool attached = false;
    AttachedBuffer pending;
    int pending_scale = 1, scale = 1;
    int pending_destination_width = -1, pending_destination_height = -1;
    int destination_width = -1, destination_height = -1;
    std::vector<wl_resource *> pending_callbacks;
    std::vector<wl_resource *> pending_feedbacks;
    std::list<Update> updates;            // committed, not yet refreshed: in the order committed
    wl_resource *shell_surface = nullptr; // its xdg_surface
    wl_resource *toplevel = nullptr;
    wl_resource *fractional = nullptr; // its wp_fractional_scale_v1
    // Each goes from false to true once and is never reset: the configure, its acknowledgement and
    // the output's enter event are one-time steps of a surface.
    bool configure_sent = false, acked = false, entered = false;
};

std::vector<Surface *> surfaces;

// Works for wl_surface, xdg_surface, xdg_toplevel and wp_viewport resources, which are all created
// with a Surface as user data. Outputs, regions, decorations and fractional-scale objects carry
// null there and mustn't be passed.
Surface &surface_of(wl_resource *resource)
{
    return *static_cast<Surface *>(wl_resource_get_user_data(resource));
}

int64_t now_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * int64_t{1000000000} + now.tv_nsec;
}

// Requests this compositor has nothing to do for.
template <typename... Arguments>
void ignore(Arguments...)
{
}

// Serves as the destructor request in the tables. Destroying the resource also runs its destroy
// function where one was set, such as surface_gone or output_gone.
void destroy(wl_client *, wl_resource *resource) { wl_resource_destroy(resource); }

void forget_buffer(wl_listener *listener, void *)
{
    // The cast holds only because gone is the first member of AttachedBuffer; a member placed
    // before it would shift the address.
    auto *pending = reinterpret_cast<AttachedBuffer *>(listener);
    wl_list_remove(&pending->gone.link);
    pending->buffer = nullptr;
}

void hold(AttachedBuffer &held, wl_resource *buffer)
{
    held.buffer = buffer;
    held.gone.notify = forget_buffer;
    wl_resource_add_destroy_listener(buffer, &held.gone);
}

void let_go(AttachedBuffer &held)
{
    if (held.buffer) {
        wl_list_remove(&held.gone.link);
        held.buffer = nullptr;
    }
}

void detach(Surface &surface) { let_go(surface.pending); }

// --- Recording.

void write_last_png()
{
    // With no recorded buffer there is no picture, and a width and height of 0 would not make a
    // valid PNG.
    if (settings.record.empty() || last_pixels.empty())
        return;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(last_width);
    image.height = static_cast<png_uint_32>(last_height);
    // Matches the byte order of the copied pixels, so they are written without conversion and the
    // fourth byte ends up as alpha.
    image.format = PNG_FORMAT_BGRA;
    std::string path = settings.record + "/last.png";
    if (!png_image_write_to_file(&image, path.c_str(), 0, last_pixels.data(), last_width * 4, nullptr))
        std::fprintf(stderr, "fake_compositor: %s: %s\n", path.c_str(), image.message);
}

// The picture shown, kept for last.png.
void keep_pixels(wl_shm_buffer *buffer)
{
    const int width = wl_shm_buffer_get_width(buffer), height = wl_shm_buffer_get_height(buffer);
    const int stride = wl_shm_buffer_get_stride(buffer);
    last_width = width;
    last_height = height;
    last_pixels.resize(static_cast<size_t>(width) * height * 4);
    wl_shm_buffer_begin_access(buffer);
    const auto *data = static_cast<const uint8_t *>(wl_shm_buffer_get_data(buffer));
    for (int y = 0; y < height; y++)
        std::memcpy(&last_pixels[static_cast<size_t>(y) * width * 4], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 4);
    wl_shm_buffer_end_access(buffer);
}

void record(const Surface &surface, wl_shm_buffer *buffer)
{
    const int width = wl_shm_buffer_get_width(buffer), height = wl_shm_buffer_get_height(buffer);
    const uint32_t format = wl_shm_buffer_get_format(buffer);
    std::string destination = "none";
    if (surface.destination_width > 0)
        destination =
            std::to_string(surface.destination_width) + "x" + std::to_string(surface.destination_height);
    std::fprintf(commit_log, "buffer %dx%d %s scale %d destination %s\n", width, height,
                 format == WL_SHM_FORMAT_XRGB8888 ? "xrgb8888" : "argb8888", surface.scale, destination.c_str());
    std::fflush(commit_log);
}

void give_focus(wl_resource *surface);

// --- wl_surface and wl_region.

void send_configure(Surface &surface)
{
    if (settings.bounds &&
        wl_resource_get_version(surface.toplevel) >= XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION)
        xdg_toplevel_send_configure_bounds(surface.toplevel, settings.bounds_width, settings.bounds_height);
    wl_array states;
    wl_array_init(&states);
    if (settings.fullscreen)
        *static_cast<uint32_t *>(wl_array_add(&states, sizeof(uint32_t))) = XDG_TOPLEVEL_STATE_FULLSCREEN;
    xdg_toplevel_send_configure(surface.toplevel, settings.size_width, settings.size_height, &states);
    wl_array_release(&states);
    xdg_surface_send_configure(surface.shell_surface, wl_display_next_serial(display));
    surface.configure_sent = true;
}

void surface_attach(wl_client *, wl_resource *resource, wl_resource *buffer, int32_t, int32_t)
{
    Surface &surface = surface_of(resource);
    detach(surface);
    surface.attached = true;
    if (buffer)
        hold(surface.pending, buffer);
}

void surface_frame(wl_client *client, wl_resource *resource, uint32_t id)
{
    // A wl_callback has no requests, hence no handler table. It is kept until the next commit,
    // which answers and destroys it.
    wl_resource *callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    wl_resource_set_implementation(callback, nullptr, nullptr, nullptr);
    surface_of(resource).pending_callbacks.push_back(callback);
}

void surface_set_buffer_scale(wl_client *, wl_resource *resource, int32_t scale)
{
    // Refusing 0 here also keeps the remainder in take_buffer from dividing by zero.
    if (scale < 1) {
        wl_resource_post_error(resource, WL_SURFACE_ERROR_INVALID_SCALE, "buffer scale %d is not positive",
                               scale);
        return;
    }
    surface_of(resource).pending_scale = scale;
}

// Whether `output` is the client's object for the output the window is on:
// the second, where there is one.
bool window_output(wl_resource *output, wl_resource *of)
{
    return wl_resource_get_client(output) == wl_resource_get_client(of) &&
           (!settings.second_width || wl_resource_get_user_data(output) == &second_tag);
}

// A buffer the window shows: its size a multiple of the scale, its memory
// ours to read, and without --refresh given back at once. False where it
// is refused.
bool take_buffer(Surface &surface, wl_resource *resource)
{
    wl_shm_buffer *buffer = wl_shm_buffer_get(resource);
    if (!buffer) {
        wl_resource_post_error(surface.resource, WL_SURFACE_ERROR_INVALID_SIZE, "only wl_shm buffers are shown");
        return false;
    }
    if (!surface.acked) {
        wl_resource_post_error(surface.shell_surface ? surface.shell_surface : surface.resource,
                               XDG_SURFACE_ERROR_UNCONFIGURED_BUFFER,
                               "a buffer before the first configure was acknowledged");
        return false;
    }
    if (wl_shm_buffer_get_width(buffer) % surface.scale || wl_shm_buffer_get_height(buffer) % surface.scale) {
        wl_resource_post_error(surface.resource, WL_SURFACE_ERROR_INVALID_SIZE,
                               "buffer size %dx%d is not a multiple of scale %d", wl_shm_buffer_get_width(buffer),
                               wl_shm_buffer_get_height(buffer), surface.scale);
        return false;
    }
    buffer_commits++;
    if (first_buffer_ns < 0)
        first_buffer_ns = now_ns();
    record(surface, buffer);
    if (!settings.refresh_mhz) {
        keep_pixels(buffer);
        if (!settings.keep_buffers)
            wl_buffer_send_release(resource);
    }
    if (!surface.entered) {
        for (wl_resource *output : outputs)
            if (window_output(output, surface.resource))
                wl_surface_send_enter(surface.resource, output);
        surface.entered = true;
        if (surface.fractional && settings.late_scale)
            wp_fractional_scale_v1_send_preferred_scale(surface.fractional,
                                                        static_cast<uint32_t>(settings.scale120));
        if (surface.toplevel)
            give_focus(surface.resource);
    }
    return true;
}

// With --refresh, what a commit brought waits for the next refresh.
void queue_update(Surface &surface, wl_resource *buffer)
{
    if (!buffer && surface.pending_callbacks.empty() && surface.pending_feedbacks.empty())
        return;
    Update &update = surface.updates.emplace_back();
    if (buffer) {
        update.id = buffer_commits;
        hold(update.buffer, buffer);
    }
    update.callbacks.swap(surface.pending_callbacks);
    update.feedbacks.swap(surface.pending_feedbacks);
}

void surface_commit(wl_client *, wl_resource *resource)
{
    Surface &surface = surface_of(resource);
    commits++;
    if (commits == settings.vanish_on_commit)
        _exit(0);
    if (commits == settings.error_on_commit) {
        std::string text = settings.error_text.empty()
                               ? "commit " + std::to_string(commits) + " refused, as the test asks"
                               : settings.error_text;
        if (settings.display_error >= 0)
            wl_resource_post_error(wl_client_get_object(wl_resource_get_client(resource), 1),
                                   static_cast<uint32_t>(settings.display_error), "%s", text.c_str());
        else
            wl_resource_post_error(resource, WL_SURFACE_ERROR_INVALID_SIZE, "%s", text.c_str());
        return;
    }
    if (commits == settings.close_on_commit && surface.toplevel)
        xdg_toplevel_send_close(surface.toplevel);
    surface.scale = surface.pending_scale;
    surface.destination_width = surface.pending_destination_width;
    surface.destination_height = surface.pending_destination_height;
    wl_resource *taken = nullptr;
    if (surface.attached) {
        surface.attached = false;
        wl_resource *buffer = surface.pending.buffer;
        detach(surface);
        if (buffer && take_buffer(surface, buffer))
            taken = buffer;
    }
    if (settings.refresh_mhz) {
        queue_update(surface, taken);
    } else {
        for (wl_resource *callback : surface.pending_callbacks) {
            wl_callback_send_done(callback, 0);
            wl_resource_destroy(callback);
        }
        surface.pending_callbacks.clear();
    }
    if (surface.toplevel && !surface.configure_sent && !settings.no_configure)
        send_configure(surface);
}

// Entries stand in the order the protocol defines the requests, so a handler moved to another slot
// would answer the wrong request. The global is offered at version 4, so offset, which came with
// version 5, has a slot but isn't reached.
const struct wl_surface_interface surface_implementation = {
    destroy,
    surface_attach,
    ignore, // damage
    surface_frame,
    ignore, // set_opaque_region
    ignore, // set_input_region
    surface_commit,
    ignore, // set_buffer_transform
    surface_set_buffer_scale,
    ignore, // damage_buffer
    ignore, // offset
};

// A surface destroyed takes what it had committed with it: the buffers go
// back, the frame callbacks go without done, and the feedback is discarded.
void surface_gone(wl_resource *resource)
{
    if (focus == resource)
        focus = nullptr;
    Surface *surface = &surface_of(resource);
    for (auto it = surfaces.begin(); it != surfaces.end(); ++it)
        if (*it == surface) {
            surfaces.erase(it);
            break;
        }
    detach(*surface);
    for (Update &update : surface->updates) {
        if (update.buffer.buffer && !leaving && !settings.keep_buffers)
            wl_buffer_send_release(update.buffer.buffer);
        let_go(update.buffer);
        if (leaving)
            continue;
        for (wl_resource *callback : update.callbacks)
            wl_resource_destroy(callback);
        surface->pending_feedbacks.insert(surface->pending_feedbacks.end(), update.feedbacks.begin(),
                                          update.feedbacks.end());
    }
    if (!leaving)
        for (wl_resource *feedback : surface->pending_feedbacks) {
            wp_presentation_feedback_send_discarded(feedback);
            wl_resource_destroy(feedback);
        }
    delete surface;
}

// Add and subtract can be ignored because the surface requests that take a region are ignored too.
const struct wl_region_interface region_implementation = {destroy, ignore, ignore};

void create_surface(wl_client *client, wl_resource *resource, uint32_t id)
{
    auto *surface = new Surface;
    surfaces.push_back(surface);
    surface->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->resource, &surface_implementation, surface, surface_gone);
}

void create_region(wl_client *client, wl_resource *resource, uint32_t id)
{
    wl_resource *region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(region, &region_implementation, nullptr, nullptr);
}

const struct wl_compositor_interface compositor_implementation = {create_surface, create_region};

void bind_compositor(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &compositor_implementation, nullptr, nullptr);
}

// --- wl_output.

const struct wl_output_interface output_implementation = {destroy};

void output_gone(wl_resource *resource)
{
    // Keeps the list free of dead resources, which take_buffer would otherwise send to. The
    // function returns straight after erase because the iterator is no longer valid.
    for (auto it = outputs.begin(); it != outputs.end(); ++it)
        if (*it == resource) {
            outputs.erase(it);
            return;
        }
}

void bind_output(wl_client *client, void *data, uint32_t version, uint32_t id)
{
    const bool second = data == &second_tag;
    wl_resource *resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &output_implementation, data, output_gone);
    outputs.push_back(resource);
    wl_output_send_geometry(resource, second ? settings.output_width : 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN,
                            "fake", "fake", WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED,
                        second ? settings.second_width : settings.output_width,
                        second ? settings.second_height : settings.output_height,
                        settings.refresh_mhz ? static_cast<int32_t>(settings.refresh_mhz) : 60000);
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION)
        wl_output_send_scale(resource, second ? settings.second_scale : settings.output_scale);
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION)
        wl_output_send_done(resource);
}

// --- --refresh: the output's refreshes, and wp_presentation.

// Tick `tick` of the grid, in whole nanoseconds from the start; split so that
// no product passes 64 bits for any rate up to 1000 Hz.
int64_t tick_ns(int64_t tick)
{
    const int64_t mhz = settings.refresh_mhz, second_mhz = int64_t{1000000000000};
    return grid_start_ns + tick / mhz * second_mhz + tick % mhz * second_mhz / mhz;
}

bool stopped(int64_t time_ns)
{
    if (settings.stop_from_ns < 0 || first_buffer_ns < 0)
        return false;
    const int64_t from = first_buffer_ns + settings.stop_from_ns;
    return time_ns >= from && time_ns < from + settings.stop_for_ns;
}

void present(wl_resource *feedback, int64_t tick, int64_t time_ns)
{
    for (wl_resource *output : outputs)
        if (window_output(output, feedback))
            wp_presentation_feedback_send_sync_output(feedback, output);
    const auto seconds = static_cast<uint64_t>(time_ns / 1000000000);
    const auto sequence = static_cast<uint64_t>(tick);
    const auto period =
        static_cast<uint32_t>((int64_t{1000000000000} + settings.refresh_mhz / 2) / settings.refresh_mhz);
    wp_presentation_feedback_send_presented(
        feedback, static_cast<uint32_t>(seconds >> 32), static_cast<uint32_t>(seconds),
        static_cast<uint32_t>(time_ns % 1000000000), period, static_cast<uint32_t>(sequence >> 32),
        static_cast<uint32_t>(sequence),
        WP_PRESENTATION_FEEDBACK_KIND_VSYNC | WP_PRESENTATION_FEEDBACK_KIND_HW_CLOCK |
            WP_PRESENTATION_FEEDBACK_KIND_HW_COMPLETION);
    wl_resource_destroy(feedback);
}

// A refresh: the latest buffer committed since the last one is copied onto
// the screen, and goes back at once, for the picture is ours now. A buffer
// a later one replaced before this refresh goes back too; it and every
// commit before that later one were never seen, and their feedback says so.
void refresh(int64_t tick, int64_t time_ns)
{
    const auto ms = static_cast<uint32_t>(time_ns / 1000000);
    for (Surface *surface : surfaces) {
        std::list<Update> &updates = surface->updates;
        auto latest = updates.end();
        for (auto it = updates.begin(); it != updates.end(); ++it)
            if (it->id)
                latest = it;
        if (latest != updates.end()) {
            shown = latest->id;
            if (wl_shm_buffer *buffer =
                    latest->buffer.buffer ? wl_shm_buffer_get(latest->buffer.buffer) : nullptr)
                keep_pixels(buffer);
        }
        bool superseded = latest != updates.end();
        std::vector<wl_resource *> released; // a buffer committed twice goes back once
        for (auto it = updates.begin(); it != updates.end(); ++it) {
            if (it == latest)
                superseded = false;
            if (wl_resource *buffer = it->buffer.buffer) {
                let_go(it->buffer);
                bool again = false;
                for (wl_resource *other : released)
                    again = again || other == buffer;
                if (!again && !settings.keep_buffers)
                    wl_buffer_send_release(buffer);
                released.push_back(buffer);
            }
            for (wl_resource *feedback : it->feedbacks)
                if (superseded) {
                    wp_presentation_feedback_send_discarded(feedback);
                    wl_resource_destroy(feedback);
                } else {
                    present(feedback, tick, time_ns);
                }
            for (wl_resource *callback : it->callbacks) {
                wl_callback_send_done(callback, ms);
                wl_resource_destroy(callback);
            }
        }
        updates.clear();
    }
    std::fprintf(refresh_log, "REFRESH %ld\n", shown);
    std::fflush(refresh_log);
}

void arm(int fd, int64_t time_ns)
{
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(time_ns / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(time_ns % 1000000000);
    if (timerfd_settime(fd, TFD_TIMER_ABSTIME, &when, nullptr) != 0) {
        std::perror("fake_compositor: timerfd_settime");
        std::exit(1);
    }
}

// The timer is re-armed at the next tick's absolute time, so a late wake
// delays one refresh and moves none after it; where it woke past a whole
// tick, the latest one due is the refresh, and the ones before are missed.
int on_tick(int fd, uint32_t, void *)
{
    uint64_t expirations;
    if (read(fd, &expirations, sizeof expirations) < 0 && errno != EAGAIN) {
        std::perror("fake_compositor: the refresh timer");
        std::exit(1);
    }
    const int64_t now = now_ns();
    int64_t tick = next_tick;
    if (now < tick_ns(tick))
        return 0;
    for (; tick_ns(tick + 1) <= now; tick++)
        if (!stopped(tick_ns(tick)))
            missed++;
    if (!stopped(tick_ns(tick)))
        refresh(tick, tick_ns(tick));
    next_tick = tick + 1;
    arm(fd, tick_ns(next_tick));
    return 0;
}

void presentation_feedback(wl_client *client, wl_resource *resource, wl_resource *surface, uint32_t id)
{
    wl_resource *feedback =
        wl_resource_create(client, &wp_presentation_feedback_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(feedback, nullptr, nullptr, nullptr);
    surface_of(surface).pending_feedbacks.push_back(feedback);
}

const struct wp_presentation_interface presentation_implementation = {destroy, presentation_feedback};

void bind_presentation(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &wp_presentation_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &presentation_implementation, nullptr, nullptr);
    wp_presentation_send_clock_id(resource, CLOCK_MONOTONIC);
}

// --- xdg-shell: one toplevel role.

void ack_configure(wl_client *, wl_resource *resource, uint32_t) { surface_of(resource).acked = true; }

// Title, move, resize, maximize and the like draw no reply, so a request to go fullscreen isn't
// followed by another configure.
const struct xdg_toplevel_interface toplevel_implementation = {destroy, ignore, ignore, ignore, ignore,
                                                               ignore,  ignore, ignore, ignore, ignore,
                                                               ignore,  ignore, ignore, ignore};

void get_toplevel(wl_client *client, wl_resource *resource, uint32_t id)
{
    Surface &surface = surface_of(resource);
    // Storing the toplevel is what makes the next commit send the configure.
    surface.toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface.toplevel, &toplevel_implementation, &surface, nullptr);
}

void get_popup(wl_client *, wl_resource *resource, uint32_t, wl_resource *, wl_resource *)
{
    wl_resource_post_error(resource, XDG_WM_BASE_ERROR_ROLE, "this compositor shows no popups");
}

const struct xdg_surface_interface shell_surface_implementation = {destroy, get_toplevel, get_popup, ignore,
                                                                   ack_configure};

// Positioners exist only to place popups, so the refusal already comes here; the error disconnects
// the client.
void create_positioner(wl_client *, wl_resource *resource, uint32_t)
{
    wl_resource_post_error(resource, XDG_WM_BASE_ERROR_ROLE, "this compositor shows no popups");
}

void get_shell_surface(wl_client *client, wl_resource *resource, uint32_t id, wl_resource *surface_resource)
{
    Surface &surface = surface_of(surface_resource);
    surface.shell_surface =
        wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
    // The xdg_surface gets the wl_surface's record as user data, which is how get_toplevel and
    // ack_configure find the state that surface_commit checks.
    wl_resource_set_implementation(surface.shell_surface, &shell_surface_implementation, &surface, nullptr);
}

// The last entry is pong, which has nothing to answer since no ping is sent here.
const struct xdg_wm_base_interface wm_base_implementation = {destroy, create_positioner, get_shell_surface,
                                                             ignore};

void bind_wm_base(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &wm_base_implementation, nullptr, nullptr);
}

// --- Server-side decorations: the client keeps its own xdg toplevel.

void set_mode(wl_client *, wl_resource *resource, uint32_t)
{
    // The answer is the same whichever mode was asked for, so a client preferring its own
    // decorations is still told the server draws them.
    zxdg_toplevel_decoration_v1_send_configure(resource, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

const struct zxdg_toplevel_decoration_v1_interface decoration_implementation = {destroy, set_mode, ignore};

void get_decoration(wl_client *client, wl_resource *resource, uint32_t id, wl_resource *)
{
    wl_resource *decoration =
        wl_resource_create(client, &zxdg_toplevel_decoration_v1_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(decoration, &decoration_implementation, nullptr, nullptr);
}

const struct zxdg_decoration_manager_v1_interface decoration_manager_implementation = {destroy, get_decoration};

void bind_decoration_manager(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource =
        wl_resource_create(client, &zxdg_decoration_manager_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &decoration_manager_implementation, nullptr, nullptr);
}

// --- wp_viewporter: only the destination counts.

void set_destination(wl_client *, wl_resource *resource, int32_t width, int32_t height)
{
    // So 640x0 is an error, while -1x-1 passes, unsets the destination and is logged as none.
    if ((width <= 0 || height <= 0) && !(width == -1 && height == -1)) {
        wl_resource_post_error(resource, WP_VIEWPORT_ERROR_BAD_VALUE, "destination %dx%d", width, height);
        return;
    }
    Surface &surface = surface_of(resource);
    surface.pending_destination_width = width;
    surface.pending_destination_height = height;
}

// The ignored request is set_source: cropping leaves no trace in the record.
const struct wp_viewport_interface viewport_implementation = {destroy, ignore, set_destination};

void get_viewport(wl_client *client, wl_resource *resource, uint32_t id, wl_resource *surface)
{
    wl_resource *viewport =
        wl_resource_create(client, &wp_viewport_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(viewport, &viewport_implementation, &surface_of(surface), nullptr);
}

const struct wp_viewporter_interface viewporter_implementation = {destroy, get_viewport};

void bind_viewporter(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &wp_viewporter_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &viewporter_implementation, nullptr, nullptr);
}

// --- wp_fractional_scale_v1: the preferred scale, told at once.

const struct wp_fractional_scale_v1_interface fractional_implementation = {destroy};

void get_fractional_scale(wl_client *client, wl_resource *resource, uint32_t id, wl_resource *surface_resource)
{
    Surface &surface = surface_of(surface_resource);
    surface.fractional =
        wl_resource_create(client, &wp_fractional_scale_v1_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface.fractional, &fractional_implementation, nullptr, nullptr);
    // The value is in 120ths, so 180 means 1.5. It is positive here, because the manager global
    // exists only when scale120 is; with late_scale take_buffer sends it instead.
    if (!settings.late_scale)
        wp_fractional_scale_v1_send_preferred_scale(surface.fractional, static_cast<uint32_t>(settings.scale120));
}

const struct wp_fractional_scale_manager_v1_interface fractional_manager_implementation = {destroy,
                                                                                           get_fractional_scale};

void bind_fractional_manager(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *resource =
        wl_resource_create(client, &wp_fractional_scale_manager_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &fractional_manager_implementation, nullptr, nullptr);
}

// --- wl_seat: a keyboard, for --held-key.

void forget(std::vector<wl_resource *> &list, wl_resource *resource)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == resource) {
            list.erase(it);
            return;
        }
}

void keyboard_gone(wl_resource *resource) { forget(keyboards, resource); }

const struct wl_keyboard_interface keyboard_implementation = {destroy};

uint32_t now_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void send_key(wl_resource *keyboard, uint32_t key, uint32_t state)
{
    wl_keyboard_send_key(keyboard, wl_display_next_serial(display), now_ms(), key, state);
}

// `held`: the key already held as the focus comes, 0 for none.
void send_enter(wl_resource *keyboard, uint32_t held)
{
    wl_array keys;
    wl_array_init(&keys);
    if (held)
        *static_cast<uint32_t *>(wl_array_add(&keys, sizeof held)) = held;
    wl_keyboard_send_enter(keyboard, wl_display_next_serial(display), focus, &keys);
    wl_array_release(&keys);
}

// The window shown: the focus comes to it with Enter held, then let go.
void give_focus(wl_resource *surface)
{
    if ((!settings.held_key && !settings.two_seats) || focus)
        return;
    focus = surface;
    for (wl_resource *keyboard : keyboards)
        if (wl_resource_get_client(keyboard) == wl_resource_get_client(surface)) {
            if (!settings.held_key) {
                send_enter(keyboard, 0);
                continue;
            }
            send_enter(keyboard, KEY_ENTER);
            send_key(keyboard, KEY_ENTER, WL_KEYBOARD_KEY_STATE_RELEASED);
        }
    wl_display_flush_clients(display);
    if (!settings.held_key)
        return;
    std::printf("held key released\n");
    std::fflush(stdout);
}

int on_press(int, void *)
{
    for (wl_resource *keyboard : keyboards)
        if (focus && wl_resource_get_client(keyboard) == wl_resource_get_client(focus) &&
            (!settings.two_seats || wl_resource_get_user_data(keyboard) == &second_tag)) {
            send_key(keyboard, KEY_SPACE, WL_KEYBOARD_KEY_STATE_PRESSED);
            send_key(keyboard, KEY_SPACE, WL_KEYBOARD_KEY_STATE_RELEASED);
        }
    std::printf("key pressed\n");
    std::fflush(stdout);
    return 0;
}

void get_keyboard(wl_client *client, wl_resource *resource, uint32_t id)
{
    wl_resource *keyboard =
        wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(resource), id);
    // A keyboard of the second seat is tagged as that seat is.
    wl_resource_set_implementation(keyboard, &keyboard_implementation, wl_resource_get_user_data(resource),
                                   keyboard_gone);
    keyboards.push_back(keyboard);
    // No keymap: the client needs none to tell that a key came.
    int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
    wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP, none, 0);
    close(none);
}

void no_device(wl_client *, wl_resource *resource, uint32_t)
{
    wl_resource_post_error(resource, WL_SEAT_ERROR_MISSING_CAPABILITY, "this seat has only a keyboard");
}

const struct wl_seat_interface seat_implementation = {no_device, get_keyboard, no_device, destroy};

void bind_seat(wl_client *client, void *data, uint32_t version, uint32_t id)
{
    wl_resource *resource = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &seat_implementation, data, nullptr);
    wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_KEYBOARD);
    if (version >= WL_SEAT_NAME_SINCE_VERSION)
        wl_seat_send_name(resource, data == &second_tag ? "fake-second" : "fake");
}

// --- The one client, and the end.

void client_gone(wl_listener *listener, void *)
{
    leaving = true;
    wl_list_remove(&listener->link);
    delete listener;
    wl_display_terminate(display);
}

void client_created(wl_listener *, void *data)
{
    auto *gone = new wl_listener;
    gone->notify = client_gone;
    wl_client_add_destroy_listener(static_cast<wl_client *>(data), gone);
}

// Called from the event loop and not in signal context, so it may use libwayland freely and no
// handler is interrupted halfway.
int on_terminate(int, void *)
{
    wl_display_terminate(display);
    return 0;
}

bool parse_size(const char *text, int &width, int &height)
{
    // Zero is let through because 0x0 has a meaning for both options that use this.
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width >= 0 && height >= 0;
}

// A rate in hertz with at most three decimals, as millihertz: exact, so the
// grid is the rate asked for and not its nearest double.
bool parse_millihertz(const char *text, long &mhz)
{
    long whole = 0, fraction = 0;
    int digits = 0;
    const char *at = text;
    if (*at < '0' || *at > '9')
        return false;
    for (; *at >= '0' && *at <= '9'; at++)
        if ((whole = whole * 10 + (*at - '0')) > 1000)
            return false;
    if (*at == '.') {
        for (at++; *at >= '0' && *at <= '9'; at++)
            if (++digits > 3)
                return false;
            else
                fraction = fraction * 10 + (*at - '0');
        if (!digits)
            return false;
    }
    for (; digits < 3; digits++)
        fraction *= 10;
    mhz = whole * 1000 + fraction;
    return !*at && mhz > 0 && mhz <= 1000000;
}

// FROM_S:FOR_S, in seconds, as nanoseconds.
bool parse_stops(const char *text, int64_t &from_ns, int64_t &for_ns)
{
    double from, length;
    char end;
    if (std::sscanf(text, "%lf:%lf%c", &from, &length, &end) != 2 || !(from >= 0) || !(length > 0) ||
        from > 1e6 || length > 1e6)
        return false;
    from_ns = std::llround(from * 1e9);
    for_ns = std::llround(length * 1e9);
    return true;
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: fake_compositor --socket NAME --record DIR [--output WxH@SCALE] [--scale120 N] "
                 "[--late-scale] [--bounds WxH] [--size WxH] [--error-on-commit N] [--vanish-on-commit N] "
                 "[--keep-buffers] [--held-key] [--no-configure] [--error-text TEXT] [--display-error CODE] "
                 "[--compositor-version N] [--close-on-commit N] [--no-decorations] [--answer "
                 "silence|garbage|globals-only] [--fullscreen] [--second-output WxH@SCALE] [--two-seats] "
                 "[--refresh HZ [--refresh-stops FROM_S:FOR_S]]\n");
    std::exit(2);
}

void parse(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--late-scale")) {
            settings.late_scale = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--keep-buffers")) {
            settings.keep_buffers = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--held-key")) {
            settings.held_key = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--no-decorations")) {
            settings.no_decorations = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--no-configure")) {
            settings.no_configure = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--fullscreen")) {
            settings.fullscreen = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--two-seats")) {
            settings.two_seats = true;
            continue;
        }
        if (i + 1 >= argc)
            usage();
        const char *name = argv[i], *value = argv[++i];
        bool good = true;
        if (!std::strcmp(name, "--socket"))
            settings.socket = value;
        else if (!std::strcmp(name, "--record"))
            settings.record = value;
        else if (!std::strcmp(name, "--output"))
            good = std::sscanf(value, "%dx%d@%d", &settings.output_width, &settings.output_height,
                               &settings.output_scale) == 3 &&
                   settings.output_scale > 0;
        else if (!std::strcmp(name, "--second-output"))
            good = std::sscanf(value, "%dx%d@%d", &settings.second_width, &settings.second_height,
                               &settings.second_scale) == 3 &&
                   settings.second_width > 0 && settings.second_height > 0 && settings.second_scale > 0;
        else if (!std::strcmp(name, "--scale120"))
            good = (settings.scale120 = std::atoi(value)) > 0;
        else if (!std::strcmp(name, "--bounds"))
            good = settings.bounds = parse_size(value, settings.bounds_width, settings.bounds_height);
        else if (!std::strcmp(name, "--size"))
            good = parse_size(value, settings.size_width, settings.size_height);
        else if (!std::strcmp(name, "--error-on-commit"))
            good = (settings.error_on_commit = std::atol(value)) > 0;
        else if (!std::strcmp(name, "--vanish-on-commit"))
            good = (settings.vanish_on_commit = std::atol(value)) > 0;
        else if (!std::strcmp(name, "--close-on-commit"))
            good = (settings.close_on_commit = std::atol(value)) > 0;
        else if (!std::strcmp(name, "--error-text"))
            settings.error_text = value;
        else if (!std::strcmp(name, "--display-error"))
            good = (settings.display_error = std::atoi(value)) >= 0;
        else if (!std::strcmp(name, "--compositor-version"))
            good = (settings.compositor_version = std::atoi(value)) > 0;
        else if (!std::strcmp(name, "--refresh"))
            good = parse_millihertz(value, settings.refresh_mhz);
        else if (!std::strcmp(name, "--refresh-stops"))
            good = parse_stops(value, settings.stop_from_ns, settings.stop_for_ns);
        else if (!std::strcmp(name, "--answer")) {
            settings.answer = value;
            good =
                settings.answer == "silence" || settings.answer == "garbage" || settings.answer == "globals-only";
        } else
            good = false;
        if (!good)
            usage();
    }
    if (!settings.socket || settings.record.empty() || (settings.stop_from_ns >= 0 && !settings.refresh_mhz))
        usage();
}

// --- --answer: a socket that takes a client and then answers it badly,
// written by hand, for libwayland-server always answers wl_display.sync.

void put_word(std::vector<uint8_t> &message, uint32_t word)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&word);
    message.insert(message.end(), bytes, bytes + 4);
}

// wl_registry.global(name, interface, version) for the registry `id`.
std::vector<uint8_t> global_event(uint32_t id, uint32_t name, const char *interface, uint32_t version)
{
    std::vector<uint8_t> body;
    put_word(body, name);
    const uint32_t length = static_cast<uint32_t>(std::strlen(interface) + 1);
    put_word(body, length);
    body.insert(body.end(), interface, interface + length);
    body.resize((body.size() + 3) / 4 * 4, 0);
    put_word(body, version);
    std::vector<uint8_t> message;
    put_word(message, id);
    put_word(message, static_cast<uint32_t>(body.size() + 8) << 16 | 0); // opcode 0: global
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

bool send_all(int fd, const std::vector<uint8_t> &bytes)
{
    return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

int answer_badly()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) {
        std::fprintf(stderr, "fake_compositor: XDG_RUNTIME_DIR is not set\n");
        return 1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", runtime, settings.socket);
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0 ||
        listen(listener, 1) < 0) {
        std::perror("fake_compositor: the socket");
        return 1;
    }
    int client = accept(listener, nullptr, nullptr);
    if (client < 0) {
        std::perror("fake_compositor: accept");
        return 1;
    }
    if (settings.answer == "garbage")
        send_all(client, std::vector<uint8_t>(64, 0xa5));
    // Requests are read as they come, until the client leaves; only
    // wl_display.get_registry (object 1, opcode 1) is answered, and only
    // for globals-only.
    std::vector<uint8_t> in;
    uint8_t chunk[4096];
    ssize_t got;
    while ((got = read(client, chunk, sizeof chunk)) > 0) {
        in.insert(in.end(), chunk, chunk + got);
        while (in.size() >= 8) {
            uint32_t object, size_opcode;
            std::memcpy(&object, &in[0], 4);
            std::memcpy(&size_opcode, &in[4], 4);
            const size_t size = size_opcode >> 16;
            if (size < 8 || in.size() < size)
                break;
            if (settings.answer == "globals-only" && object == 1 && (size_opcode & 0xffff) == 1 && size >= 12) {
                uint32_t registry;
                std::memcpy(&registry, &in[8], 4);
                send_all(client, global_event(registry, 1, "wl_compositor", 4));
                send_all(client, global_event(registry, 2, "wl_shm", 1));
                send_all(client, global_event(registry, 3, "xdg_wm_base", 4));
            }
            in.erase(in.begin(), in.begin() + static_cast<long>(size));
        }
    }
    close(client);
    close(listener);
    unlink(address.sun_path);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    parse(argc, argv);
    if (!settings.answer.empty())
        return answer_badly();
    std::string log_path = settings.record + "/commits.txt";
    commit_log = std::fopen(log_path.c_str(), "w");
    if (!commit_log) {
        std::perror(log_path.c_str());
        return 1;
    }
    display = wl_display_create();
    wl_display_init_shm(display); // XRGB8888 and ARGB8888
    wl_global_create(display, &wl_compositor_interface, settings.compositor_version, nullptr, bind_compositor);
    wl_global_create(display, &wl_output_interface, 2, nullptr, bind_output);
    wl_global_create(display, &xdg_wm_base_interface, 4, nullptr, bind_wm_base);
    if (!settings.no_decorations)
        wl_global_create(display, &zxdg_decoration_manager_v1_interface, 1, nullptr, bind_decoration_manager);
    wl_global_create(display, &wp_viewporter_interface, 1, nullptr, bind_viewporter);
    if (settings.scale120 > 0)
        wl_global_create(display, &wp_fractional_scale_manager_v1_interface, 1, nullptr, bind_fractional_manager);
    if (settings.second_width)
        wl_global_create(display, &wl_output_interface, 2, &second_tag, bind_output);
    if (settings.refresh_mhz)
        wl_global_create(display, &wp_presentation_interface, 1, nullptr, bind_presentation);
    if (settings.held_key || settings.two_seats)
        wl_global_create(display, &wl_seat_interface, 5, nullptr, bind_seat);
    if (settings.two_seats)
        wl_global_create(display, &wl_seat_interface, 5, &second_tag, bind_seat);
    wl_listener created = {{}, client_created};
    wl_display_add_client_created_listener(display, &created);
    wl_event_loop *loop = wl_display_get_event_loop(display);
    wl_event_source *term = wl_event_loop_add_signal(loop, SIGTERM, on_terminate, nullptr);
    wl_event_source *press = wl_event_loop_add_signal(loop, SIGUSR1, on_press, nullptr);
    if (wl_display_add_socket(display, settings.socket) != 0) {
        std::fprintf(stderr, "fake_compositor: cannot listen on %s\n", settings.socket);
        return 1;
    }
    int timer = -1;
    wl_event_source *ticks = nullptr;
    if (settings.refresh_mhz) {
        std::string refresh_path = settings.record + "/refreshes.txt";
        refresh_log = std::fopen(refresh_path.c_str(), "w");
        timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        if (!refresh_log || timer < 0) {
            std::perror(refresh_log ? "fake_compositor: timerfd_create" : refresh_path.c_str());
            return 1;
        }
        ticks = wl_event_loop_add_fd(loop, timer, WL_EVENT_READABLE, on_tick, nullptr);
        grid_start_ns = now_ns();
        arm(timer, tick_ns(next_tick));
    }
    wl_display_run(display);
    write_last_png();
    if (missed)
        std::printf("missed %ld refreshes\n", missed);
    if (ticks) {
        wl_event_source_remove(ticks);
        close(timer);
        std::fclose(refresh_log);
    }
    wl_event_source_remove(press);
    wl_event_source_remove(term);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    std::fclose(commit_log);
    return 0;
}
