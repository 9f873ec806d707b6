#pragma once

#include <cstdint>

// What a display last said of its refresh: refresh number `msc` (its own
// count, which only goes up) happened at `time` (CLOCK_MONOTONIC
// nanoseconds), and refreshes come `period` nanoseconds apart. A period of
// 0: not known yet.
struct RefreshClock {
    int64_t msc = 0;
    int64_t time = 0;
    int64_t period = 0;
};

// The last refresh at or before `t` (`clock.msc` for a time before it).
int64_t refresh_at(const RefreshClock &clock, int64_t t);
// The first refresh at or after `t`.
int64_t refresh_from(const RefreshClock &clock, int64_t t);
// When refresh `msc` happens, by the clock.
int64_t time_of(const RefreshClock &clock, int64_t msc);

// How long after its refresh a frame's news (a completion, a callback) may
// still come before the display is taken for one that stopped refreshing
// the window: a tenth of a second, or four refreshes of a slow display.
int64_t beat_lost_after(int64_t period);

// The refresh a frame is to be shown at, and when that is by the clock.
struct RefreshTarget {
    int64_t msc = 0;
    int64_t time = 0;
};

// A run of `fps` frames a second, shown on a display's refreshes rather
// than whenever a frame is ready. Where the refresh is a whole multiple of
// the rate, within 1 % (60 or 120 Hz at 60 frames a second, or 59.94),
// the two are locked: every frame stays up for exactly that many
// refreshes, and the run takes the display's time, which is the rate's
// within the same 1 %. Elsewhere (75 or 144 Hz) the run keeps its own
// time, each frame going up at the first refresh at or after it is due by
// the program's clock, so it stays up for the floor or the ceiling of
// refresh ÷ rate refreshes; where refreshes come more than 5 % slower than
// frames, some frames then share a refresh with the next, which is shown.
// A display slower by less gives every frame a refresh of its own, and the
// run takes its time. Either way a frame that comes late goes up at
// the next refresh. Late by more than a frame (a pause), the ones after it
// count from there: no burst to catch up. Late by less (a slow frame), the
// run keeps its schedule, as Pacer does, so one slow frame does not make the
// rest of the run later.
class RefreshPace {
public:
    explicit RefreshPace(int frames_per_second);

    // The refresh for the next frame, asked at `now` with what the display
    // said last. With the period not known yet the frame goes up at the
    // next refresh.
    RefreshTarget next(int64_t now, const RefreshClock &clock);

    // Refreshes per frame where the two are locked at `period`, else 0.
    int locked_refreshes(int64_t period) const;
    // A frame's length at the rate, in nanoseconds.
    int64_t frame_period() const { return frame_ns; }

private:
    int64_t frame_ns;
    int64_t due = -1;      // the next frame by the program's clock; -1 before the first
    int64_t previous = -1; // the refresh of the last frame; -1 before the first
};
