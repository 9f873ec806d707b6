#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wayland/keyboard.h"

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_presentation;

// What the compositor says of one of its outputs (monitors).
struct WaylandScreen {
    wl_output *output = nullptr;
    zxdg_output_v1 *xdg_output = nullptr;
    uint32_t name = 0;                         // the registry's name for it
    int scale = 1;                             // wl_output.scale
    int mode_width = 0, mode_height = 0;       // the current mode, in device pixels
    int refresh_mhz = 0;                       // its refreshes a second, in thousandths; 0 where not told
    int logical_width = 0, logical_height = 0; // xdg-output's logical size; 0 where not told

    // Its size in the compositor's logical pixels: xdg-output's, else the
    // mode's divided by the scale; 0 × 0 where neither was told.
    void logical_size(int &width, int &height) const
    {
        const bool told = logical_width > 0 && logical_height > 0;
        width = told ? logical_width : mode_width / scale;
        height = told ? logical_height : mode_height / scale;
    }
};

// One connection to the compositor that WAYLAND_DISPLAY names, and the
// globals the window uses. Every wait on it turns a compositor gone into
// "lost the connection to the Wayland display" and a protocol error into
// one line naming it: an Error, or the end of the process (end_on_failure).
class WaylandConnection {
public:
    // Connects (to the connection WAYLAND_SOCKET hands down, else to the
    // display WAYLAND_DISPLAY names) and learns the globals, waiting a few
    // seconds at most. Throws Error naming why it cannot be used: neither
    // set, XDG_RUNTIME_DIR not set, no compositor there, one that does not
    // answer, or one that lacks wl_compositor (version 4), wl_shm with
    // XRGB8888 or xdg_wm_base. Nothing is shown.
    WaylandConnection();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection &) = delete;
    WaylandConnection &operator=(const WaylandConnection &) = delete;

    wl_display *display = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wm_base = nullptr;
    // Every seat, and its keyboard's keys, one for each: a key on any of
    // them is a key (a second keyboard may be a seat of its own).
    std::vector<wl_seat *> seats;
    std::vector<std::unique_ptr<WaylandKeys>> keys;
    wp_viewporter *viewporter = nullptr;
    wp_fractional_scale_manager_v1 *fractional_scale = nullptr;
    zxdg_decoration_manager_v1 *decoration = nullptr;
    zxdg_output_manager_v1 *output_manager = nullptr;
    wp_presentation *presentation = nullptr;
    std::vector<std::unique_ptr<WaylandScreen>> screens;
    bool xrgb8888 = false;

    // Sends what is queued, waits up to `timeout_ms` (-1: without end, 0:
    // not at all) for the compositor to say something, and handles what
    // came. Throws Error when the connection failed. With a `queue` only
    // the events of the objects assigned to it are handled (what comes for
    // others waits in their own queue); without, those of the default one.
    // Events an earlier read left in the queue are handled first, and end
    // the wait.
    void wait(int timeout_ms, wl_event_queue *queue = nullptr);
    // Sends what is queued and handles what came, without waiting.
    void handle_pending() { wait(0); }
    // Handles what earlier reads left in `queue` (null: the default one),
    // without reading more: no system call. Throws as wait() does.
    void handle_queued(wl_event_queue *queue);
    // Waits until the compositor has handled everything sent so far, for a
    // bound of a few seconds: a compositor that does not answer within it
    // fails the run, naming `what` it was to tell.
    void answered(const char *what);
    // Whether a key was pressed on any seat since the window opened.
    bool key_pressed() const;
    // The screen of a wl_output, null if unknown.
    WaylandScreen *screen_of(wl_output *output) const;

    // Throws the Error for the connection's failure, if it failed.
    void check() const;
    // An allocation that failed in a listener, which must not throw through
    // libwayland's or libdecor's C frames: noted there, and made the run's
    // one line by check_listeners() once the dispatch has returned, as
    // every wait does.
    bool out_of_memory = false;
    void check_listeners() const;
    // Once a window was shown nothing falls back to another display: a
    // failure then ends the process at once with its one line and status 1,
    // from wherever the console is.
    bool end_on_failure = false;

    // The registry listener's hands.
    void add_global(uint32_t name, const char *interface, uint32_t version);
    void remove_global(uint32_t name);

    // Fails the run with `message`: an Error, or with end_on_failure the
    // end of the process.
    [[noreturn]] void fail(const std::string &message) const;

private:
    void describe_screen(WaylandScreen &screen);
    void release();
    wl_registry *registry = nullptr;
    uint32_t old_compositor = 0; // the version of a wl_compositor too old to use, if one was offered
};
