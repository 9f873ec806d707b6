#pragma once

#include <cstdint>
#include <functional>

#include "refresh_pace.h"

struct wl_callback;
struct wl_surface;
struct wp_presentation;
struct wp_presentation_feedback;

// A Wayland window's frames on the compositor's refreshes. The compositor
// says when it has drawn a refresh with a surface's new state (the frame
// callback, core Wayland); a commit made then is on screen at the next
// refresh. So the refreshes are counted by callbacks, a frame is committed
// on the callback of the refresh before the one its pace wants
// (refresh_pace.h), and where a frame is to stay up longer, a commit with
// nothing new but a callback waits out each refresh between. Where
// wp_presentation is offered, its feedback says how long a refresh is.
// Compositors stop the callbacks of a window nobody sees (hidden,
// minimised, on another workspace): once one has not come well after its
// refresh, the frames go by the clock until one comes again, so the run
// still ends on time.
class FrameBeat {
public:
    FrameBeat(int frames_per_second, wp_presentation *presentation);
    ~FrameBeat();
    FrameBeat(const FrameBeat &) = delete;
    FrameBeat &operator=(const FrameBeat &) = delete;

    // How long the output's refreshes are, where nothing better tells:
    // wl_output's mode, in thousandths of a refresh a second (0: not told).
    void output_refresh(int refresh_mhz);

    // Waits until a commit made next is on screen at the next frame's
    // refresh. `wait` reads and handles the compositor's events for at most
    // the milliseconds it is given; `commit` commits the surface with no new
    // picture, after committing() below.
    void wait_for_turn(const std::function<void(int)> &wait, const std::function<void()> &commit);
    // Before the window goes: waits, as wait_for_turn(), for the last
    // frame to be drawn, so a run that ends by itself shows it.
    void finish(const std::function<void(int)> &wait);
    // Right before any commit of `surface`: asks for the refresh's callback
    // where none is awaited, and for a frame (`picture`) the feedback.
    void committing(wl_surface *surface, bool picture);

    // Whether the callbacks stopped, and the clock keeps time: the
    // compositor is not drawing the window, nor giving buffers back.
    bool lost_beat() const { return lost; }

    // Listeners' ends, for the C callbacks.
    void done();
    void presented(int64_t refresh_ns);
    void feedback_ended();

private:
    RefreshClock clock() const;

    RefreshPace pace;
    wp_presentation *presentation;
    wl_callback *callback = nullptr;              // awaited
    wp_presentation_feedback *feedback = nullptr; // of the last frame, until told
    int64_t period = 0;                           // of a refresh, as the compositor says; 0 where not told
    int64_t output_period = 0;                    // from wl_output's mode
    int64_t count = 0;                            // refreshes so far, as the callbacks count them
    int64_t last_done = 0;                        // when the latest callback was due, smoothed onto the refreshes
    bool any_done = false;
    bool lost = false; // the callbacks stopped: the clock keeps time
};
