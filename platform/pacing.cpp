/*
 * Each wait() moves a stored deadline on by one period and sleeps only if the frame's time lies
 * ahead.
 */
#include "pacing.h"

#include <ctime>

namespace {

constexpr int64_t second = 1000000000;

} // namespace

int64_t monotonic_now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * second + now.tv_nsec;
}

void pace_step(int64_t now, int64_t due, int64_t period, int64_t &show_at, int64_t &next_due)
{
    if (due < 0 || now > due + period) {
        // First frame, or so late that catching up would be a burst.
        show_at = now;
        next_due = now + period;
        return;
    }
    show_at = due > now ? due : now;
    // Counted from due, not now: with a 20 ms period, a frame due at 100 but shown at 105 leaves
    // the next at 120.
    next_due = due + period;
}

// Zero or negative rates count as 1, avoiding division by zero.
Pacer::Pacer(int frames_per_second) : period(second / (frames_per_second > 0 ? frames_per_second : 1)) {}

void Pacer::wait()
{
    int64_t show_at, next_due;
    int64_t now = monotonic_now();
    pace_step(now, due, period, show_at, next_due);
    due = next_due;
    if (show_at <= now)
        return;
    sleep_until(show_at);
}
