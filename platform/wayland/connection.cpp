/*
 * Connects to a Wayland compositor, binds the globals it announces and pumps its events, turning
 * failures into a single error message. The constructor checks the environment, connects, then
 * makes two round trips through answered(): the first collects globals by way of add_global(), the
 * second collects what those globals say of themselves. The C listeners at the top get the
 * connection or a screen as their data pointer and write straight into it, so state changes while
 * events are dispatched. Later traffic goes through wait(), which reads the socket, or
 * handle_queued(), which does not. Both end in check_listeners(), and errors of the connection
 * pass through check() to fail(), which throws or ends the process depending on end_on_failure.
 */
#include "wayland/connection.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <wayland-client.h>

#include "fractional-scale-v1-client.h"
#include "wayland/deadline.h"
#include "platform/error.h"
#include "printable.h"
#include "run_end.h"
#include "presentation-time-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// libwayland prints a protocol error itself; the run reports it in its own
// one line instead, so the library's text is kept for that line. Kept
// without allocating: libwayland logs when its own allocations fail too.
char logged[512];

void keep_log(const char *format, va_list arguments)
{
    // Each logged line replaces the one before, so the buffer holds the latest. vsnprintf cuts a
    // longer text at 511 characters and still terminates it.
    std::vsnprintf(logged, sizeof logged, format, arguments);
    size_t length = std::strlen(logged);
    // Trailing newlines and spaces go, since the text is later set at the end of a one-line
    // message: "bad object \n" becomes "bad object".
    while (length > 0 && (logged[length - 1] == '\n' || logged[length - 1] == ' '))
        logged[--length] = 0;
}

// A compositor that accepts the connection and then says nothing, or never
// finishes what it was asked, is given this long before the run gives up on
// it, and in a Wayland session may still play on X11.
constexpr int answer_wait_ms = 5000;
// The longest single wait inside answered() before it looks at its deadline again: a silent
// compositor is polled about 50 times in the 5000 ms.
constexpr int answer_slice_ms = 100;

// `data` is the local flag of answered(), so the callback must not outlive that call.
void on_sync_done(void *data, wl_callback *, uint32_t) { *static_cast<bool *>(data) = true; }

const wl_callback_listener sync_listener = {on_sync_done};

void on_global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t version)
{
    auto *connection = static_cast<WaylandConnection *>(data);
    try {
        // Called from libwayland's C frames, which an exception must not cross. The failure is
        // noted in a flag, and check_listeners() raises it after the dispatch has returned.
        connection->add_global(name, interface, version);
    } catch (const std::bad_alloc &) {
        connection->out_of_memory = true;
    }
}

void on_global_remove(void *data, wl_registry *, uint32_t name)
{
    static_cast<WaylandConnection *>(data)->remove_global(name);
}

const wl_registry_listener registry_listener = {on_global, on_global_remove};

void on_shm_format(void *data, wl_shm *, uint32_t format)
{
    // The formats arrive one event at a time, in no promised order, so the flag is set on a match
    // and never cleared by the others.
    if (format == WL_SHM_FORMAT_XRGB8888)
        static_cast<WaylandConnection *>(data)->xrgb8888 = true;
}

const wl_shm_listener shm_listener = {on_shm_format};

// The serial goes back unchanged. A client that leaves pings unanswered may be treated as hung, so
// events have to be dispatched regularly while a window is open.
void on_ping(void *, xdg_wm_base *base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener wm_base_listener = {on_ping};

// Nothing here is needed, but the slot has to be filled: libwayland aborts when an event arrives
// for a null listener entry.
void on_geometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                 int32_t)
{
}

void on_mode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t refresh)
{
    auto *screen = static_cast<WaylandScreen *>(data);
    // An output may list several modes; those without the current flag are passed over. A negative
    // refresh is stored as 0, the value for "not told".
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        screen->mode_width = width;
        screen->mode_height = height;
        screen->refresh_mhz = refresh > 0 ? refresh : 0;
    }
}

// Values are stored as each event arrives instead of being gathered until this one, so between two
// events a screen can hold a new mode with an old scale.
void on_done(void *, wl_output *) {}

void on_scale(void *data, wl_output *, int32_t factor)
{
    // WaylandScreen::logical_size() divides by the scale, so it must never become 0.
    static_cast<WaylandScreen *>(data)->scale = factor > 0 ? factor : 1;
}

// These two events exist from wl_output version 4, and add_global() binds version 2 at most; they
// are here to fill the listener's slots.
void on_output_name(void *, wl_output *, const char *) {}
void on_output_description(void *, wl_output *, const char *) {}

const wl_output_listener output_listener = {on_geometry, on_mode,        on_done,
                                            on_scale,    on_output_name, on_output_description};

void on_logical_position(void *, zxdg_output_v1 *, int32_t, int32_t) {}

// Once both sides are positive, logical_size() prefers these to the mode divided by the scale.
void on_logical_size(void *data, zxdg_output_v1 *, int32_t width, int32_t height)
{
    auto *screen = static_cast<WaylandScreen *>(data);
    screen->logical_width = width;
    screen->logical_height = height;
}

void on_xdg_output_done(void *, zxdg_output_v1 *) {}
void on_name(void *, zxdg_output_v1 *, const char *) {}
void on_description(void *, zxdg_output_v1 *, const char *) {}

const zxdg_output_v1_listener xdg_output_listener = {on_logical_position, on_logical_size, on_xdg_output_done,
                                                     on_name, on_description};

template <typename Proxy>
Proxy *bind(wl_registry *registry, uint32_t name, const wl_interface *interface, uint32_t offered,
            uint32_t wanted)
{
    // The lower of the two versions is bound, as asking for more than is offered is a protocol
    // error: offered 6 and wanted 4 gives 4, offered 1 and wanted 3 gives 1. Raising a wanted
    // version can bring new events, which the matching listener must then have handlers for.
    return static_cast<Proxy *>(wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted));
}

// A descriptor handed down in WAYLAND_SOCKET must be an open socket of this
// process; libwayland says no more than that it could not connect.
void check_handed_socket(const char *value)
{
    const std::string named = "WAYLAND_SOCKET " + printable(value);
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older value would look
    // like a failure.
    errno = 0;
    long fd = std::strtol(value, &end, 10);
    // `end == value` catches text without digits and `*end` catches a tail, as in "3x". The
    // INT_MAX bound keeps the cast to int below from changing the number.
    if (errno || end == value || *end || fd < 0 || fd > INT_MAX)
        throw Error(named + " is not a file descriptor's number");
    // fstat tells two cases apart: it fails with EBADF where the number is not open, and otherwise
    // gives the type for the socket test.
    struct stat status;
    if (fstat(static_cast<int>(fd), &status) < 0)
        throw Error(named + ": " + std::strerror(errno));
    if (!S_ISSOCK(status.st_mode))
        throw Error(named + " is not a socket");
}

} // namespace

WaylandConnection::WaylandConnection()
{
    // A connection handed down by the program that started this one comes
    // first, as libwayland takes it; else the display WAYLAND_DISPLAY
    // names. libwayland would try "wayland-0" without either: not a
    // session's display.
    const char *handed = std::getenv("WAYLAND_SOCKET");
    std::string where;
    if (handed && *handed) {
        check_handed_socket(handed);
        where = "handed down in WAYLAND_SOCKET";
    } else {
        const char *name = std::getenv("WAYLAND_DISPLAY");
        if (!name || !*name)
            throw Error("WAYLAND_DISPLAY is not set");
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        // A name that starts with a slash is a full path to the socket and needs no runtime
        // directory; a plain one such as "wayland-1" is looked up inside it.
        if (name[0] != '/' && (!runtime || !*runtime))
            throw Error("XDG_RUNTIME_DIR is not set, so the Wayland display " + printable(name) +
                        " cannot be found");
        // `runtime` cannot be null here when the name is relative, because the test above has
        // thrown in that case.
        if (name[0] != '/' && runtime[0] != '/')
            throw Error("XDG_RUNTIME_DIR " + printable(runtime) +
                        " is not an absolute path, so the Wayland display " + printable(name) +
                        " cannot be found");
        where = printable(name);
    }
    // Set before connecting, so that what the library logs during the attempt is kept too.
    wl_log_set_handler_client(keep_log);
    // Cleared so that a failure which sets no errno is told from one that does; the former is
    // reported as ECONNREFUSED.
    errno = 0;
    display = wl_display_connect(nullptr);
    if (!display)
        throw Error("cannot connect to Wayland display " + where + ": " +
                    std::strerror(errno ? errno : ECONNREFUSED));
    registry = wl_display_get_registry(display);
    // Must come before the first dispatch, or the announcements of the globals would have no
    // handler and be lost.
    wl_registry_add_listener(registry, &registry_listener, this);
    try {
        // Two round trips are needed. The globals are bound while the first is being dispatched,
        // so the answers to those binds can only be counted on after a second sync, sent behind
        // them.
        answered("list its globals");
        // The outputs' and shm's own events, and xdg-output's sizes.
        for (auto &screen : screens)
            describe_screen(*screen);
        answered("describe its globals");
    } catch (...) {
        // A constructor that throws does not get its destructor run, so the proxies and the
        // connection are given back by hand.
        release();
        throw;
    }
    // The first thing lacking is the one named. With a wl_compositor of version 3 alone,
    // add_global() left `compositor` null and set `old_compositor` to 3, and the message gives
    // that version.
    std::string missing;
    if (!compositor && old_compositor)
        missing = "wl_compositor of version 4 or later (it has version " + std::to_string(old_compositor) + ")";
    else if (!compositor)
        missing = "wl_compositor";
    else if (!shm)
        missing = "wl_shm";
    else if (!xrgb8888)
        missing = "wl_shm with XRGB8888";
    else if (!wm_base)
        missing = "xdg_wm_base";
    if (!missing.empty()) {
        release();
        throw Error("the Wayland display " + where + " offers no " + missing);
    }
}

WaylandConnection::~WaylandConnection() { release(); }

void WaylandConnection::release()
{
    // The null display marks a connection already released or never made, which makes a repeated
    // call harmless.
    if (!display)
        return;
    // Every proxy must be destroyed before the display is disconnected. The xdg_output is
    // optional, as it exists only if the compositor offers a manager for it; the wl_output is
    // bound for each screen.
    for (auto &screen : screens) {
        if (screen->xdg_output)
            zxdg_output_v1_destroy(screen->xdg_output);
        wl_output_destroy(screen->output);
    }
    screens.clear();
    if (output_manager)
        zxdg_output_manager_v1_destroy(output_manager);
    if (decoration)
        zxdg_decoration_manager_v1_destroy(decoration);
    if (fractional_scale)
        wp_fractional_scale_manager_v1_destroy(fractional_scale);
    if (viewporter)
        wp_viewporter_destroy(viewporter);
    if (presentation)
        wp_presentation_destroy(presentation);
    // The key objects were built on the seats, so they go before the seats do.
    keys.clear();
    for (wl_seat *seat : seats)
        wl_seat_destroy(seat);
    seats.clear();
    if (wm_base)
        xdg_wm_base_destroy(wm_base);
    if (shm)
        wl_shm_destroy(shm);
    if (compositor)
        wl_compositor_destroy(compositor);
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
    display = nullptr;
}

void WaylandConnection::add_global(uint32_t name, const char *interface, uint32_t version)
{
    // For a global used once, the first offer wins: a second one fails the null test and falls
    // through the chain unbound. Seats and outputs have no such test and are all collected.
    if (!std::strcmp(interface, wl_compositor_interface.name) && !compositor) {
        // 4: damage in buffer pixels.
        if (version >= 4)
            compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
        else
            old_compositor = version;
    } else if (!std::strcmp(interface, wl_shm_interface.name) && !shm) {
        shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
        // The listener is added in the same dispatch as the bind, before any event for the new
        // object can be handled.
        wl_shm_add_listener(shm, &shm_listener, this);
    } else if (!std::strcmp(interface, xdg_wm_base_interface.name) && !wm_base) {
        // 4 tells the bounds a window should fit (configure_bounds).
        wm_base = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 4);
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, this);
    } else if (!std::strcmp(interface, wl_seat_interface.name)) {
        wl_seat *seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        seats.push_back(seat);
        // Listening from the start: the seat tells what it has once.
        keys.push_back(std::make_unique<WaylandKeys>(seat));
    } else if (!std::strcmp(interface, wp_viewporter_interface.name) && !viewporter) {
        viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (!std::strcmp(interface, wp_presentation_interface.name) && !presentation) {
        presentation = bind<wp_presentation>(registry, name, &wp_presentation_interface, version, 1);
    } else if (!std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) && !fractional_scale) {
        fractional_scale = bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (!std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) && !decoration) {
        decoration =
            bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (!std::strcmp(interface, zxdg_output_manager_v1_interface.name) && !output_manager) {
        // 2 and later: the logical size without the deprecated done events' doubt.
        output_manager =
            bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
        // Globals come in any order. Outputs announced before the manager are described here, and
        // those announced after it in the wl_output branch.
        for (auto &screen : screens)
            describe_screen(*screen);
    } else if (!std::strcmp(interface, wl_output_interface.name)) {
        auto screen = std::make_unique<WaylandScreen>();
        screen->name = name;
        screen->output = bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        // The listener keeps this raw pointer. It stays valid when `screens` grows, because the
        // vector moves the unique_ptrs and not the screens they own.
        wl_output_add_listener(screen->output, &output_listener, screen.get());
        if (output_manager)
            describe_screen(*screen);
        screens.push_back(std::move(screen));
    }
}

void WaylandConnection::describe_screen(WaylandScreen &screen)
{
    // Makes the call repeatable: the constructor goes over all screens again after add_global()
    // may have described them, and a screen must not get a second xdg_output.
    if (!output_manager || screen.xdg_output)
        return;
    screen.xdg_output = zxdg_output_manager_v1_get_xdg_output(output_manager, screen.output);
    zxdg_output_v1_add_listener(screen.xdg_output, &xdg_output_listener, &screen);
}

void WaylandConnection::remove_global(uint32_t name)
{
    // Only outputs are looked up, so the removal of any other global is ignored and its proxy
    // stays bound.
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        if ((*it)->name == name) {
            if ((*it)->xdg_output)
                zxdg_output_v1_destroy((*it)->xdg_output);
            wl_output_destroy((*it)->output);
            screens.erase(it);
            // The erase has invalidated the iterator, and a registry name stands for one global,
            // so the search ends here.
            return;
        }
    }
}

bool WaylandConnection::key_pressed() const
{
    for (const auto &seat_keys : keys)
        if (seat_keys->pressed)
            return true;
    return false;
}

// The connection keeps ownership. The pointer is good until the output is removed, which can
// happen in any dispatch of the registry's events.
WaylandScreen *WaylandConnection::screen_of(wl_output *output) const
{
    for (auto &screen : screens)
        if (screen->output == output)
            return screen.get();
    return nullptr;
}

void WaylandConnection::check() const
{
    // This error is sticky in libwayland: once set, the connection is unusable and each later call
    // reports it again. With none set, check() returns, which is why wait() puts a fail() of its
    // own behind it in places.
    int error = wl_display_get_error(display);
    if (!error)
        return;
    // The compositor's text, which libwayland logged: for a protocol error
    // (EPROTO), and for wl_display's own errors, which it reports as EINVAL
    // (an invalid object or method) or ENOMEM (the compositor out of memory).
    if ((error == EPROTO || error == EINVAL || error == ENOMEM) && logged[0])
        fail("the Wayland compositor reported a protocol error: " + printable(logged));
    // Reached when no text was logged. The message is then built from the numbers, for example
    // "xdg_surface@12: error 3"; the interface may be null if the object is not known.
    if (error == EPROTO) {
        const wl_interface *interface = nullptr;
        uint32_t id = 0;
        uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        fail(std::string("the Wayland compositor reported a protocol error: ") +
             (interface ? interface->name : "unknown") + "@" + std::to_string(id) + ": error " +
             std::to_string(code));
    }
    // A request that carries a descriptor (a buffer's memory) needs one more.
    if (error == EMFILE || error == ENFILE)
        fail(std::string("out of file descriptors for the Wayland connection: ") + std::strerror(error));
    fail("lost the connection to the Wayland display");
}

void WaylandConnection::check_listeners() const
{
    if (out_of_memory)
        fail("out of memory for what the Wayland compositor sent");
}

void WaylandConnection::fail(const std::string &message) const
{
    // Until this flag is set the caller can catch the Error and go on; afterwards no stack is
    // unwound and no destructor runs.
    if (!end_on_failure)
        throw Error(message);
    // Whatever the console is doing, its frame included, ends here, as on X11.
    end_run(1, message);
}

namespace {

// Preparing a read fails while the queue still holds events, which is what wait() loops on.
// libwayland has separate calls for the default queue, chosen here by a null `queue`.
int prepare_read(wl_display *display, wl_event_queue *queue)
{
    return queue ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display);
}

int dispatch_pending(wl_display *display, wl_event_queue *queue)
{
    return queue ? wl_display_dispatch_queue_pending(display, queue) : wl_display_dispatch_pending(display);
}

} // namespace

void WaylandConnection::wait(int timeout_ms, wl_event_queue *queue)
{
    // What came with earlier reads first; then read only what the socket holds.
    while (prepare_read(display, queue) != 0) {
        int handled = dispatch_pending(display, queue);
        if (handled < 0)
            check();
        // Something has been handled, so the caller's wait is over: a call with 100 ms that finds
        // one queued event still looks at the socket, but polls it with 0.
        if (handled > 0)
            timeout_ms = 0;
    }
    // From here a read is prepared, and each path must either read or cancel it, or other readers
    // of the display would block. EAGAIN means the socket is full for now; the rest stays buffered
    // for a later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        // A compositor that ends a client for a protocol error says which
        // before it hangs up: what it sent is still there to read.
        if (wl_display_read_events(display) == 0)
            dispatch_pending(display, queue);
        check();
        fail("lost the connection to the Wayland display");
    }
    pollfd watch = {wl_display_get_fd(display), POLLIN, 0};
    int ready;
    // A signal restarts the poll with the full timeout, so the wait can last longer than asked.
    do
        ready = poll(&watch, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        if (wl_display_read_events(display) < 0) {
            check();
            fail("lost the connection to the Wayland display");
        }
    } else {
        // Reached on a timeout or a failed poll: nothing will be read, so the prepared read is
        // withdrawn.
        wl_display_cancel_read(display);
    }
    // Reading only sorts events into their queues; the listeners run here, for the chosen queue
    // alone.
    if (dispatch_pending(display, queue) < 0)
        check();
    // Comes last, when no C frame is left on the stack and throwing is allowed.
    check_listeners();
}

void WaylandConnection::handle_queued(wl_event_queue *queue)
{
    if (dispatch_pending(display, queue) < 0)
        check();
    check_listeners();
}

void WaylandConnection::answered(const char *what)
{
    bool done = false;
    // The compositor handles requests in order, so the callback's event arrives after the events
    // that earlier requests caused.
    wl_callback *sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &sync_listener, &done);
    Deadline deadline(answer_wait_ms);
    try {
        while (!done) {
            if (deadline.passed()) {
                fail("the Wayland compositor did not " + std::string(what) + " within " +
                     std::to_string(answer_wait_ms / 1000) + " seconds");
            }
            // wait() returns after any event, not just this one, so the loop goes on until the
            // flag is set. Each wait lasts at most a slice, or what is left of the bound if that
            // is less: with 30 ms left, 30 and not 100.
            wait(deadline.left(answer_slice_ms));
        }
    } catch (...) {
        // The callback holds the address of `done`, which dies with this frame, so it is destroyed
        // before the error leaves.
        wl_callback_destroy(sync);
        throw;
    }
    wl_callback_destroy(sync);
}
