#pragma once

#include <cstdint>

// Keeps presentation to at most N frames a second on absolute deadlines:
// frame k is due at start + k/N, so sleeping late never adds up to drift.
// A frame more than one period late (a pause, a slow frame) starts a new
// schedule from now instead of bursting to catch up.
class Pacer {
public:
    explicit Pacer(int frames_per_second);
    // Sleeps until the next frame is due (not at all for the first frame).
    void wait();

private:
    int64_t period;   // nanoseconds
    int64_t due = -1; // monotonic nanoseconds; -1 before the first frame
};

// CLOCK_MONOTONIC now, in nanoseconds: the clock every pace is kept on.
int64_t monotonic_now();

// How a run waits (sleep.cpp): on the monotonic clock natively; in a page
// (web/sleep.cpp) by going back to the browser, which paints and takes
// input meanwhile, to the first animation frame due by then.
// Returns at or after `monotonic` nanoseconds on CLOCK_MONOTONIC.
void sleep_until(int64_t monotonic);
// Waits about `milliseconds`; a signal may end it early.
void sleep_for(int milliseconds);

// One step of the schedule, kept apart for testing: given the time now and
// the time the next frame is due (-1 before the first), sets when to show
// that frame (`show_at`, never before `now`) and when the following one is due.
void pace_step(int64_t now, int64_t due, int64_t period, int64_t &show_at, int64_t &next_due);
