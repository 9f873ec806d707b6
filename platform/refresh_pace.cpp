#include "refresh_pace.h"

#include <algorithm>

#include "pacing.h"

namespace {

constexpr int64_t second = 1000000000;

// Whole refreshes in `span` nanoseconds, rounded down, for spans of either sign.
int64_t floor_div(int64_t span, int64_t period)
{
    int64_t q = span / period;
    return (span % period != 0 && span < 0) ? q - 1 : q;
}

} // namespace

int64_t refresh_at(const RefreshClock &clock, int64_t t)
{
    if (clock.period <= 0 || t <= clock.time)
        return clock.msc;
    return clock.msc + floor_div(t - clock.time, clock.period);
}

int64_t refresh_from(const RefreshClock &clock, int64_t t)
{
    if (clock.period <= 0)
        return clock.msc + 1;
    return clock.msc - floor_div(clock.time - t, clock.period);
}

int64_t time_of(const RefreshClock &clock, int64_t msc) { return clock.time + (msc - clock.msc) * clock.period; }

int64_t beat_lost_after(int64_t period) { return std::max<int64_t>(second / 10, 4 * period); }

RefreshPace::RefreshPace(int frames_per_second)
    : frame_ns(second / (frames_per_second > 0 ? frames_per_second : 1))
{
}

int RefreshPace::locked_refreshes(int64_t period) const
{
    if (period <= 0)
        return 0;
    const int64_t n = (frame_ns + period / 2) / period;
    if (n < 1)
        return 0;
    const int64_t off = n * period - frame_ns;
    return (off < 0 ? -off : off) * 100 <= frame_ns ? static_cast<int>(n) : 0;
}

RefreshTarget RefreshPace::next(int64_t now, const RefreshClock &clock)
{
    const int64_t earliest = refresh_at(clock, now) + 1;
    int64_t show_at = now, next_due = now + frame_ns;
    pace_step(now, due, frame_ns, show_at, next_due);
    due = next_due;

    int64_t target = earliest;
    if (previous >= 0 && clock.period <= 0) {
        // Until the display's period is known, one frame a refresh.
        target = std::max(previous + 1, earliest);
    } else if (previous >= 0) {
        if (int n = locked_refreshes(clock.period)) {
            target = std::max(previous + n, earliest);
        } else {
            // Two frames for one refresh (the later one shown, so the run
            // keeps its time) only where refreshes come clearly slower than
            // frames: a display a little slower than the rate, or a period
            // told a little long (Xvfb's refresh times wander by half a
            // millisecond), gives every frame a refresh of its own.
            const int64_t after = clock.period * 100 <= frame_ns * 105 ? previous + 1 : previous;
            target = std::max({refresh_from(clock, show_at), after, earliest});
        }
    }
    previous = target;
    return RefreshTarget{target, clock.period > 0 ? time_of(clock, target) : show_at};
}
