#include "wayland/frame_beat.h"

#include <algorithm>

#include <wayland-client.h>

#include "pacing.h"
#include "presentation-time-client.h"

namespace {

// Reads the compositor's events through `wait` while `waiting` holds, until
// `until` at the latest.
void wait_while(const std::function<void(int)> &wait, const std::function<bool()> &waiting, int64_t until)
{
    for (int64_t left = until - monotonic_now(); waiting() && left > 0; left = until - monotonic_now())
        wait(static_cast<int>((left + 999999) / 1000000));
}

void on_done(void *data, wl_callback *, uint32_t) { static_cast<FrameBeat *>(data)->done(); }
const wl_callback_listener callback_listener = {on_done};

void on_sync_output(void *, struct wp_presentation_feedback *, wl_output *) {}

void on_presented(void *data, struct wp_presentation_feedback *, uint32_t, uint32_t, uint32_t, uint32_t refresh,
                  uint32_t, uint32_t, uint32_t)
{
    auto *beat = static_cast<FrameBeat *>(data);
    beat->presented(refresh);
    beat->feedback_ended();
}

void on_discarded(void *data, struct wp_presentation_feedback *)
{
    static_cast<FrameBeat *>(data)->feedback_ended();
}

const wp_presentation_feedback_listener feedback_listener = {on_sync_output, on_presented, on_discarded};

} // namespace

FrameBeat::FrameBeat(int frames_per_second, wp_presentation *presentation)
    : pace(frames_per_second), presentation(presentation)
{
}

FrameBeat::~FrameBeat()
{
    if (callback)
        wl_callback_destroy(callback);
    if (feedback)
        wp_presentation_feedback_destroy(feedback);
}

void FrameBeat::output_refresh(int refresh_mhz)
{
    output_period = refresh_mhz > 0 ? static_cast<int64_t>(1e12 / refresh_mhz + 0.5) : 0;
}

RefreshClock FrameBeat::clock() const
{
    RefreshClock c;
    c.msc = count;
    c.time = last_done;
    c.period = period > 0 ? period : output_period;
    return c;
}

void FrameBeat::done()
{
    wl_callback_destroy(callback);
    callback = nullptr;
    const int64_t now = monotonic_now();
    const int64_t p = clock().period;
    if (!any_done || p <= 0) {
        count++;
        last_done = now;
    } else {
        // Refreshes since the last callback: one while frames follow each
        // other, more where the window was left alone a while.
        const int64_t passed = std::max<int64_t>(1, (now - last_done + p / 2) / p);
        const int64_t expected = last_done + passed * p;
        count += passed;
        // The callbacks' times wander by the compositor's and our own
        // scheduling: kept on the refreshes' grid, drawn gently to them.
        const int64_t off = now - expected;
        last_done = (off > p / 2 || off < -p / 2) ? now : expected + off / 8;
    }
    any_done = true;
    lost = false;
}

void FrameBeat::presented(int64_t refresh_ns)
{
    if (refresh_ns > 0)
        period = refresh_ns;
}

void FrameBeat::feedback_ended()
{
    if (feedback)
        wp_presentation_feedback_destroy(feedback);
    feedback = nullptr;
}

void FrameBeat::committing(wl_surface *surface, bool picture)
{
    if (!callback) {
        callback = wl_surface_frame(surface);
        wl_callback_add_listener(callback, &callback_listener, this);
    }
    if (picture && presentation) {
        // Only the last frame's is of use: an earlier one still awaited is dropped.
        feedback_ended();
        feedback = wp_presentation_feedback(presentation, surface);
        wp_presentation_feedback_add_listener(feedback, &feedback_listener, this);
    }
}

void FrameBeat::finish(const std::function<void(int)> &wait)
{
    wait_while(
        wait, [this] { return callback && !lost; }, monotonic_now() + beat_lost_after(clock().period));
}

void FrameBeat::wait_for_turn(const std::function<void(int)> &wait, const std::function<void()> &commit)
{
    // The first frame goes at once, at what is the first refresh counted;
    // the next ones wait for the compositor to draw it, so there are
    // refreshes to count from.
    if (!any_done && !callback) {
        RefreshClock now_clock = clock();
        now_clock.time = monotonic_now();
        pace.next(now_clock.time, now_clock);
        return;
    }
    if (!any_done) {
        wait_while(
            wait, [this] { return callback != nullptr; }, monotonic_now() + beat_lost_after(clock().period));
        if (!any_done)
            return;
    }
    const RefreshClock c = clock();
    const RefreshTarget target = pace.next(monotonic_now(), c);
    const int64_t p = c.period > 0 ? c.period : pace.frame_period();
    // On screen at `target`: committed after the callback of the refresh before.
    const int64_t turn = target.msc - 1;
    const int64_t turn_time = last_done + (turn - count) * p;
    if (lost) {
        // By the clock, still reading what comes: a callback ends it.
        wait_while(
            wait, [this] { return lost; }, turn_time);
        return;
    }
    // Never long past a refresh that should have come, however the count went.
    const int64_t deadline = std::min(turn_time, monotonic_now() + 4 * pace.frame_period()) + beat_lost_after(p);
    for (;;) {
        if (count >= turn)
            return;
        const int64_t now = monotonic_now();
        // Where no callback is awaited, the compositor draws nothing until
        // a commit: one made now is on screen at the next refresh.
        if (!callback && refresh_at(clock(), now) >= turn)
            return;
        if (!callback)
            commit();
        if (now >= deadline) {
            lost = true;
            return;
        }
        wait(static_cast<int>(std::min<int64_t>((deadline - now + 999999) / 1000000, 100)));
    }
}
