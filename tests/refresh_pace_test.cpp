#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "refresh_pace.h"

namespace {

constexpr int64_t ms = 1000000;
constexpr int64_t second = 1000000000;

// Numbers of our own mapping, not a standard distribution's, so that a seed
// names the same case under every standard library.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // 0 up to and including `n`.
    int64_t upto(int64_t n) { return static_cast<int64_t>(next() % static_cast<uint64_t>(n + 1)); }
};

// A refresh rate of num/den Hz: 59.94 Hz is 60000/1001.
struct Rate {
    const char *name;
    int64_t num, den;
};

// A display whose refresh `first_msc + j` is at t0 + j·den/num seconds
// exactly, telling its period as whole nanoseconds, rounded either way (or
// not at all: 0). All of it in plain 64-bit integers: the products stay far
// inside them for runs of a minute.
struct Display {
    Rate rate;
    int64_t t0, first_msc, period;

    // The last refresh at or before `t` (t at or after t0).
    int64_t latest(int64_t t) const { return first_msc + (t - t0) * rate.num / (second * rate.den); }
    int64_t time_floor(int64_t msc) const { return t0 + (msc - first_msc) * second * rate.den / rate.num; }
    int64_t time_ceil(int64_t msc) const
    {
        return t0 + ((msc - first_msc) * second * rate.den + rate.num - 1) / rate.num;
    }
    // What a display says at `now`: its latest refresh and when that was.
    RefreshClock clock_at(int64_t now) const
    {
        RefreshClock clock;
        clock.msc = latest(now);
        clock.time = time_floor(clock.msc);
        clock.period = period;
        return clock;
    }
    // The first refresh at or after start + frame/fps seconds, exactly,
    // found by walking up from `from` (at or before it).
    int64_t first_after_due(int64_t start, int64_t frame, int fps, int64_t from) const
    {
        const int64_t due = ((start - t0) * fps + frame * second) * rate.num;
        int64_t msc = std::max(from, first_msc);
        while ((msc - first_msc) * second * rate.den * fps < due)
            msc++;
        return msc;
    }
    // Refreshes per frame, as a fraction: num / (den·fps).
    bool faster_than(int fps) const { return rate.num >= rate.den * fps; }
};

Display display_for(const Rate &rate, Random &random, bool period_known = true)
{
    Display d{rate, 0, 0, 0};
    d.t0 = static_cast<int64_t>(random.next() >> 14); // up to some 13 days of uptime
    d.first_msc = static_cast<int64_t>(random.next() >> 24);
    const int64_t scaled = second * rate.den;
    if (period_known)
        d.period = random.upto(1) ? (scaled + rate.num - 1) / rate.num : scaled / rate.num;
    return d;
}

// How the program asks for its next frame: after the last frame's refresh,
// or a frame ahead, after the refresh before the last frame's (where it
// commits a frame on the refresh before its own).
enum class Asks { after_shown, ahead };

struct Frame {
    int64_t now;
    RefreshClock clock;
    RefreshTarget target;
};

int64_t on_time(int) { return 0; }

// `frames` frames at `fps`, each asked a small random time (a fifth of a
// refresh at most) after the refresh it waits for, plus `extra(frame)`.

std::vector<Frame> run(const Display &d, int fps, Asks asks, int frames, Random &random,
                       const std::function<int64_t(int)> &extra = on_time)
{
    RefreshPace pace(fps);
    const int64_t refresh = second * d.rate.den / d.rate.num;
    int64_t now = d.t0 + random.upto(second);
    std::vector<Frame> out;
    for (int i = 0; i < frames; i++) {
        if (i > 0) {
            const int64_t last = out.back().target.msc;
            now = std::max(now, d.time_ceil(asks == Asks::after_shown ? last : last - 1)) +
                  random.upto(refresh / 5) + extra(i);
        }
        Frame f{now, d.clock_at(now), {}};
        f.target = pace.next(now, f.clock);
        out.push_back(f);
    }
    return out;
}

// Each frame's refresh is in the future when it is asked for, and the time
// given is that refresh's.
::testing::AssertionResult in_the_future(const std::vector<Frame> &frames, const Display &d)
{
    for (size_t i = 0; i < frames.size(); i++) {
        const Frame &f = frames[i];
        if (f.target.msc <= d.latest(f.now))
            return ::testing::AssertionFailure() << "frame " << i << ": refresh " << f.target.msc
                                                 << " asked for at refresh " << d.latest(f.now);
        if (d.period > 0 && std::abs(f.target.time - d.time_floor(f.target.msc)) > 1000)
            return ::testing::AssertionFailure()
                   << "frame " << i << ": refresh " << f.target.msc << " said to be at " << f.target.time
                   << ", is at " << d.time_floor(f.target.msc);
    }
    return ::testing::AssertionSuccess();
}

// Frames [from, to) of a run whose frame `from` was asked for without
// waiting: it goes up at the next refresh; every later one at the first
// refresh at or after it is due, `from`'s time + k/fps. (Within a
// microsecond of a refresh, either side of it will do: the display's period
// is told in whole nanoseconds.) Each one stays up for the floor or the
// ceiling of refresh ÷ rate refreshes, and the span matches the program's
// clock within a refresh.
::testing::AssertionResult keeps_time(const std::vector<Frame> &frames, const Display &d, int fps, size_t from,
                                      size_t to)
{
    const int64_t start = frames[from].now, per = d.rate.den * fps;
    if (frames[from].target.msc != d.latest(start) + 1)
        return ::testing::AssertionFailure() << "frame " << from << ": refresh " << frames[from].target.msc
                                             << ", not the next one, " << d.latest(start) + 1;
    int64_t lo = d.first_msc, hi = d.first_msc;
    for (size_t i = from + 1; i < to; i++) {
        const int64_t k = static_cast<int64_t>(i - from), got = frames[i].target.msc;
        lo = d.first_after_due(start - 1000, k, fps, lo);
        hi = d.first_after_due(start + 1000, k, fps, hi);
        if (got < lo || got > hi)
            return ::testing::AssertionFailure()
                   << "frame " << i << " (" << k << " after " << from << "): refresh " << got << ", due at " << lo
                   << (lo == hi ? "" : " or later");
        const int64_t hold = got - frames[i - 1].target.msc;
        if (hold < d.rate.num / per || hold > (d.rate.num + per - 1) / per)
            return ::testing::AssertionFailure() << "frame " << i - 1 << " held for " << hold << " refreshes";
    }
    const int64_t span = frames[to - 1].target.msc - frames[from].target.msc;
    const int64_t off = span * per - static_cast<int64_t>(to - 1 - from) * d.rate.num;
    if (std::abs(off) > per)
        return ::testing::AssertionFailure()
               << "frames " << from << " to " << to - 1 << " span " << span << " refreshes";
    return ::testing::AssertionSuccess();
}

// Frames [from, to) go up `hold` refreshes apart, `from` at the next refresh.
::testing::AssertionResult locked(const std::vector<Frame> &frames, const Display &d, int64_t hold, size_t from,
                                  size_t to)
{
    if (frames[from].target.msc != d.latest(frames[from].now) + 1)
        return ::testing::AssertionFailure() << "frame " << from << ": refresh " << frames[from].target.msc
                                             << ", not the next one, " << d.latest(frames[from].now) + 1;
    for (size_t i = from + 1; i < to; i++)
        if (frames[i].target.msc != frames[i - 1].target.msc + hold)
            return ::testing::AssertionFailure() << "frame " << i << ": refresh " << frames[i].target.msc
                                                 << " after " << frames[i - 1].target.msc;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult rises(const std::vector<Frame> &frames, bool strictly)
{
    for (size_t i = 1; i < frames.size(); i++) {
        const int64_t step = frames[i].target.msc - frames[i - 1].target.msc;
        if (step < 0 || (strictly && step == 0))
            return ::testing::AssertionFailure() << "frame " << i << ": refresh " << frames[i].target.msc
                                                 << " after " << frames[i - 1].target.msc;
    }
    return ::testing::AssertionSuccess();
}

constexpr int seeds = 24;
constexpr int fps = 60;

struct LockedRate {
    Rate rate;
    int64_t hold;
};

const LockedRate locked_rates[] = {
    {{"60 Hz", 60, 1}, 1},
    {{"59.94 Hz", 60000, 1001}, 1},
    {{"60.5 Hz", 121, 2}, 1},
    {{"120 Hz", 120, 1}, 2},
    {{"119.88 Hz", 120000, 1001}, 2},
    {{"240 Hz", 240, 1}, 4},
    {{"59.5 Hz (0.84 % off)", 119, 2}, 1},
};

// None within 1 % of a whole number of refreshes a frame at 60 frames a second.
// Those slower than the frames by 5 % or less are not among them: below.
const Rate timed_rates[] = {{"75 Hz", 75, 1},   {"144 Hz", 144, 1}, {"90 Hz", 90, 1},
                            {"165 Hz", 165, 1}, {"50 Hz", 50, 1},   {"30 Hz", 30, 1},
                            {"61 Hz", 61, 1},   {"100 Hz", 100, 1}, {"56 Hz", 56, 1}};

TEST(RefreshPace, LockedRatesHoldEveryFrameForTheSameRefreshes)
{
    for (const LockedRate &c : locked_rates)
        for (Asks asks : {Asks::after_shown, Asks::ahead})
            for (int seed = 0; seed < seeds; seed++) {
                SCOPED_TRACE(::testing::Message() << c.rate.name << (asks == Asks::ahead ? ", a frame ahead" : "")
                                                  << ", seed " << seed);
                Random random{static_cast<uint64_t>(seed)};
                const Display d = display_for(c.rate, random);
                const std::vector<Frame> frames = run(d, fps, asks, 1000, random);
                ASSERT_TRUE(locked(frames, d, c.hold, 0, frames.size()));
                ASSERT_TRUE(in_the_future(frames, d));
            }
}

TEST(RefreshPace, OtherRatesKeepTheProgramsTime)
{
    for (const Rate &rate : timed_rates)
        for (Asks asks : {Asks::after_shown, Asks::ahead})
            for (int seed = 0; seed < seeds; seed++) {
                Random random{static_cast<uint64_t>(seed)};
                const Display d = display_for(rate, random);
                // A program that waits for each frame's refresh cannot go
                // faster than a slower display: below.
                if (asks == Asks::after_shown && !d.faster_than(fps))
                    continue;
                SCOPED_TRACE(::testing::Message()
                             << rate.name << (asks == Asks::ahead ? ", a frame ahead" : "") << ", seed " << seed);
                const std::vector<Frame> frames = run(d, fps, asks, 1000, random);
                ASSERT_TRUE(keeps_time(frames, d, fps, 0, frames.size()));
                ASSERT_TRUE(rises(frames, d.faster_than(fps)));
                ASSERT_TRUE(in_the_future(frames, d));
            }
}

// Each frame comes after its time there, so each goes up at the very next
// refresh: none skipped, never two at one.
TEST(RefreshPace, ADisplaySlowerThanTheProgramThatItWaitsForShowsEveryFrame)
{
    for (const Rate &rate : {Rate{"50 Hz", 50, 1}, Rate{"30 Hz", 30, 1}, Rate{"59.3 Hz", 593, 10}})
        for (int seed = 0; seed < seeds; seed++) {
            SCOPED_TRACE(::testing::Message() << rate.name << ", seed " << seed);
            Random random{static_cast<uint64_t>(seed)};
            const Display d = display_for(rate, random);
            const std::vector<Frame> frames = run(d, fps, Asks::after_shown, 300, random);
            ASSERT_TRUE(locked(frames, d, 1, 0, frames.size()));
        }
}

// A display a little slower than the frames, but not within 1 % (or whose
// period is told a little long): every frame still gets a refresh of its
// own, rather than one skipped every few seconds; the run takes the
// display's time.
TEST(RefreshPace, ADisplayALittleSlowerShowsEveryFrameForOneRefresh)
{
    for (const Rate &rate : {Rate{"59.3 Hz", 593, 10}, Rate{"58 Hz", 58, 1}, Rate{"57.2 Hz", 572, 10}})
        for (int seed = 0; seed < seeds; seed++) {
            SCOPED_TRACE(::testing::Message() << rate.name << ", seed " << seed);
            Random random{static_cast<uint64_t>(seed)};
            const Display d = display_for(rate, random);
            const std::vector<Frame> frames = run(d, fps, Asks::ahead, 1000, random);
            ASSERT_TRUE(locked(frames, d, 1, 0, frames.size()));
            ASSERT_TRUE(in_the_future(frames, d));
        }
}

// Half a second between two frames: the one after goes up at the first
// refresh after it is asked for, and the ones after it count from there.
TEST(RefreshPace, APauseStartsAfreshAtTheNextRefresh)
{
    constexpr size_t pause = 100, frames_in_all = 220;
    const auto half_a_second = [](int frame) { return frame == static_cast<int>(pause) ? 500 * ms : 0; };
    for (Asks asks : {Asks::after_shown, Asks::ahead})
        for (int seed = 0; seed < seeds; seed++) {
            for (const LockedRate &c : locked_rates) {
                SCOPED_TRACE(::testing::Message() << c.rate.name << ", seed " << seed);
                Random random{static_cast<uint64_t>(seed)};
                const Display d = display_for(c.rate, random);
                const std::vector<Frame> frames = run(d, fps, asks, frames_in_all, random, half_a_second);
                ASSERT_TRUE(locked(frames, d, c.hold, 0, pause));
                ASSERT_TRUE(locked(frames, d, c.hold, pause, frames.size()));
                ASSERT_TRUE(in_the_future(frames, d));
            }
            for (const Rate &rate : timed_rates) {
                SCOPED_TRACE(::testing::Message() << rate.name << ", seed " << seed);
                Random random{static_cast<uint64_t>(seed)};
                const Display d = display_for(rate, random);
                if (asks == Asks::after_shown && !d.faster_than(fps))
                    continue;
                const std::vector<Frame> frames = run(d, fps, asks, frames_in_all, random, half_a_second);
                ASSERT_TRUE(keeps_time(frames, d, fps, 0, pause));
                ASSERT_TRUE(keeps_time(frames, d, fps, pause, frames.size()));
                ASSERT_TRUE(in_the_future(frames, d));
            }
        }
}

// A program that often asks late, by up to three refreshes and now and then
// by up to a second: its frames still never go up at a refresh already
// past. Where locked, a late frame goes at the next refresh and the ones
// after count from it.
TEST(RefreshPace, ALateFrameNeverGetsARefreshAlreadyPast)
{
    for (int seed = 0; seed < seeds; seed++) {
        const auto late = [](Random &random, const Display &d) {
            return [&random, &d](int) {
                const int64_t refresh = second * d.rate.den / d.rate.num;
                const int64_t pick = random.upto(99);
                return pick < 30 ? random.upto(3 * refresh) : pick < 32 ? random.upto(second) : 0;
            };
        };
        for (const LockedRate &c : locked_rates) {
            SCOPED_TRACE(::testing::Message() << c.rate.name << ", seed " << seed);
            Random random{static_cast<uint64_t>(seed)};
            const Display d = display_for(c.rate, random);
            const std::vector<Frame> frames = run(d, fps, Asks::after_shown, 1000, random, late(random, d));
            for (size_t i = 1; i < frames.size(); i++)
                ASSERT_EQ(frames[i].target.msc,
                          std::max(frames[i - 1].target.msc + c.hold, d.latest(frames[i].now) + 1))
                    << "frame " << i;
            ASSERT_TRUE(in_the_future(frames, d));
        }
        for (const Rate &rate : timed_rates) {
            SCOPED_TRACE(::testing::Message() << rate.name << ", seed " << seed);
            Random random{static_cast<uint64_t>(seed)};
            const Display d = display_for(rate, random);
            for (Asks asks : {Asks::after_shown, Asks::ahead}) {
                const std::vector<Frame> frames = run(d, fps, asks, 1000, random, late(random, d));
                ASSERT_TRUE(in_the_future(frames, d));
                ASSERT_TRUE(rises(frames, d.faster_than(fps)));
            }
        }
    }
}

// Until the display's period is known, one frame a refresh, whenever it is
// asked for: the one after the last frame's, or the next one after now.
TEST(RefreshPace, WithThePeriodUnknownFramesGoAtSuccessiveRefreshes)
{
    for (const Rate &rate : {Rate{"60 Hz", 60, 1}, Rate{"75 Hz", 75, 1}, Rate{"50 Hz", 50, 1}})
        for (int seed = 0; seed < seeds; seed++) {
            SCOPED_TRACE(::testing::Message() << rate.name << ", seed " << seed);
            Random random{static_cast<uint64_t>(seed)};
            const Display d = display_for(rate, random, false);
            const auto sometimes_late = [&random](int) { return random.upto(3) ? 0 : random.upto(50 * ms); };
            const std::vector<Frame> frames = run(d, fps, Asks::after_shown, 500, random, sometimes_late);
            ASSERT_EQ(frames[0].target.msc, d.latest(frames[0].now) + 1);
            for (size_t i = 1; i < frames.size(); i++)
                ASSERT_EQ(frames[i].target.msc,
                          std::max(frames[i - 1].target.msc + 1, d.latest(frames[i].now) + 1))
                    << "frame " << i;
        }
}

struct Step {
    int64_t now;
    RefreshClock clock;
    int64_t msc, time; // the refresh expected, and its time
};

void expect_steps(int frames_per_second, const std::vector<Step> &steps)
{
    RefreshPace pace(frames_per_second);
    for (size_t i = 0; i < steps.size(); i++) {
        const Step &s = steps[i];
        const RefreshTarget target = pace.next(s.now, s.clock);
        EXPECT_EQ(target.msc, s.msc) << "step " << i << ", asked at " << s.now / ms << " ms";
        EXPECT_EQ(target.time, s.time) << "step " << i << ", asked at " << s.now / ms << " ms";
    }
}

// A display refreshing every `period` ms, refresh `base` at 1 s, as it
// tells it after refresh `msc`.
RefreshClock clock_after(int64_t base, int64_t period, int64_t msc)
{
    return RefreshClock{msc, 1000 * ms + (msc - base) * period * ms, period * ms};
}

TEST(RefreshPace, LockedSteps)
{
    // 50 frames a second at 100 Hz: two refreshes a frame.
    const auto c = [](int64_t msc) { return clock_after(100, 10, msc); };
    expect_steps(50, {
                         {1003 * ms, c(100), 101, 1010 * ms}, // the first frame: the next refresh
                         {1012 * ms, c(101), 103, 1030 * ms},
                         // Asked on the last frame's own refresh: it is no later for that.
                         {1030 * ms, c(103), 105, 1050 * ms},
                         // Late, refresh 107 past: the next one, and two from there.
                         {1075 * ms, c(107), 108, 1080 * ms},
                         {1081 * ms, c(108), 110, 1100 * ms},
                         // A pause, asked on a refresh: not that one, the one after.
                         {1600 * ms, c(160), 161, 1610 * ms},
                         {1611 * ms, c(161), 163, 1630 * ms},
                     });
}

TEST(RefreshPace, TimedSteps)
{
    // 50 frames a second at 125 Hz: refreshes every 8 ms, frames every 20,
    // so frames stay up 2 and 3 refreshes in turn.
    const auto c = [](int64_t msc) { return clock_after(1000, 8, msc); };
    expect_steps(50, {
                         {1004 * ms, c(1000), 1001, 1008 * ms},
                         {1009 * ms, c(1001), 1003, 1024 * ms}, // due at 1024: that refresh itself
                         {1025 * ms, c(1003), 1006, 1048 * ms}, // due at 1044
                         {1049 * ms, c(1006), 1008, 1064 * ms}, // due at 1064
                         {1065 * ms, c(1008), 1011, 1088 * ms}, // due at 1084
                         // A pause, asked on refresh 1075: the one after, and the
                         // next due a frame later.
                         {1600 * ms, c(1075), 1076, 1608 * ms},
                         {1609 * ms, c(1076), 1078, 1624 * ms}, // due at 1620
                         {1625 * ms, c(1078), 1080, 1640 * ms}, // due at 1640
                     });
    // 50 frames a second at 40 Hz, asked a frame ahead: two frames for
    // refresh 1001 and again for 1005, the later one shown, so that seven
    // frames, 120 ms, take the 4.8 refreshes rounded down.
    const auto slow = [](int64_t msc) { return clock_after(1000, 25, msc); };
    expect_steps(50, {
                         {1001 * ms, slow(1000), 1001, 1025 * ms},
                         {1002 * ms, slow(1000), 1001, 1025 * ms}, // due at 1021
                         {1026 * ms, slow(1001), 1002, 1050 * ms}, // due at 1041
                         {1051 * ms, slow(1002), 1003, 1075 * ms}, // due at 1061
                         {1076 * ms, slow(1003), 1004, 1100 * ms}, // due at 1081
                         {1101 * ms, slow(1004), 1005, 1125 * ms}, // due at 1101
                         {1102 * ms, slow(1004), 1005, 1125 * ms}, // due at 1121
                     });
}

// A frame late by less than a frame keeps the schedule, so one slow frame
// does not make the rest of the run later: 14 ms late at 50 frames a second
// on 125 Hz, it goes up at the next refresh (1007, 1056 ms), and the one
// after is still due at 1061 ms, going up at 1008. Late by more than a frame
// (a pause), the schedule starts again from the late one.
TEST(RefreshPace, AFrameLateByLessThanAFrameKeepsTheSchedule)
{
    const auto c = [](int64_t msc) { return clock_after(1000, 8, msc); };
    expect_steps(50, {
                         {1001 * ms, c(1000), 1001, 1008 * ms},
                         {1009 * ms, c(1001), 1003, 1024 * ms}, // due at 1021
                         {1055 * ms, c(1006), 1007, 1056 * ms}, // due at 1041, 14 ms late
                         {1057 * ms, c(1007), 1008, 1064 * ms}, // due at 1061
                     });
}

TEST(RefreshPace, PeriodUnknownSteps)
{
    // The display has said only that refresh 500 was at 1 s; the program's
    // clock tells the times, at 50 frames a second.
    const RefreshClock first{500, 1000 * ms, 0};
    expect_steps(50, {
                         {1001 * ms, first, 501, 1001 * ms},
                         {1002 * ms, first, 502, 1021 * ms}, // not two at one refresh
                         {1003 * ms, first, 503, 1041 * ms},
                         {1100 * ms, RefreshClock{502, 1090 * ms, 0}, 504, 1100 * ms},
                         // Refreshes went on meanwhile: the next one after them.
                         {1101 * ms, RefreshClock{510, 1100 * ms, 0}, 511, 1120 * ms},
                     });
}

TEST(RefreshPace, LockedRefreshesWithinOnePercent)
{
    const struct {
        int fps;
        int64_t period;
        int expected;
    } cases[] = {
        {60, 16666667, 1}, // 60 Hz
        {60, 16683333, 1}, // 59.94 Hz
        {60, 16528926, 1}, // 60.5 Hz, 0.83 % off
        {60, 16806723, 1}, // 59.5 Hz, 0.84 % off
        {60, 16863406, 0}, // 59.3 Hz, 1.2 % off
        {60, 16393443, 0}, // 61 Hz, 1.6 % off
        {60, 8333333, 2},  // 120 Hz
        {60, 8341667, 2},  // 119.88 Hz
        {60, 8264463, 2},  // 121 Hz, 0.83 % off
        {60, 8474576, 0},  // 118 Hz, 1.7 % off
        {60, 4166667, 4},  // 240 Hz
        {60, 13333333, 0}, // 75 Hz
        {60, 11111111, 0}, // 90 Hz
        {60, 6944444, 0},  // 144 Hz
        {60, 20000000, 0}, // 50 Hz
        {60, 33333333, 0}, // 30 Hz: half a refresh a frame
        {30, 16666667, 2}, // 30 frames a second at 60 Hz
        {24, 8333333, 5},  // 24 at 120 Hz
        {24, 16666667, 0}, // 24 at 60 Hz: 2.5
        {50, 20000000, 1}, {50, 10000000, 2}, {60, 0, 0}, {60, -16666667, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RefreshPace(c.fps).locked_refreshes(c.period), c.expected)
            << c.fps << " frames a second, period " << c.period;
}

TEST(RefreshClock, RefreshesAtAndFromATime)
{
    const int64_t p = 16666667;
    const struct {
        RefreshClock clock;
        int64_t t, at, from;
    } cases[] = {
        {{1000, 5 * second, p}, 5 * second, 1000, 1000}, // on the clock's refresh
        {{1000, 5 * second, p}, 5 * second + 1, 1000, 1001},
        {{1000, 5 * second, p}, 5 * second + p - 1, 1000, 1001},
        {{1000, 5 * second, p}, 5 * second + p, 1001, 1001}, // on the next
        {{1000, 5 * second, p}, 5 * second + p + 1, 1001, 1002},
        {{1000, 5 * second, p}, 5 * second + 10 * p, 1010, 1010},
        {{1000, 5 * second, p}, 5 * second + 10 * p - 1, 1009, 1010},
        // Before the clock's refresh: refresh_at stays at it, refresh_from
        // counts back, rounding negative spans the right way.
        {{1000, 5 * second, p}, 5 * second - 1, 1000, 1000},
        {{1000, 5 * second, p}, 5 * second - p + 1, 1000, 1000},
        {{1000, 5 * second, p}, 5 * second - p, 1000, 999},
        {{1000, 5 * second, p}, 5 * second - p - 1, 1000, 999},
        {{1000, 5 * second, p}, 5 * second - 10 * p, 1000, 990},
        {{1000, 5 * second, p}, 5 * second - 10 * p - 1, 1000, 990},
        {{1000, 5 * second, p}, 5 * second - 10 * p + 1, 1000, 991},
        // A count and an uptime of weeks.
        {{int64_t{1} << 40, 2000000 * second, p},
         2000000 * second + 3 * p + 5,
         (int64_t{1} << 40) + 3,
         (int64_t{1} << 40) + 4},
        {{int64_t{1} << 40, 2000000 * second, p},
         2000000 * second - 3 * p - 5,
         int64_t{1} << 40,
         (int64_t{1} << 40) - 3},
        // The period not known: the last refresh told, and the one after it.
        {{1000, 5 * second, 0}, 5 * second + 1, 1000, 1001},
        {{1000, 5 * second, 0}, 5 * second + 100 * p, 1000, 1001},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refresh_at(c.clock, c.t), c.at) << "t - clock.time = " << c.t - c.clock.time;
        EXPECT_EQ(refresh_from(c.clock, c.t), c.from) << "t - clock.time = " << c.t - c.clock.time;
    }
    const RefreshClock clock{1000, 5 * second, p};
    EXPECT_EQ(time_of(clock, 1000), 5 * second);
    EXPECT_EQ(time_of(clock, 1001), 5 * second + p);
    EXPECT_EQ(time_of(clock, 990), 5 * second - 10 * p);
    EXPECT_EQ(time_of(clock, 0), 5 * second - 1000 * p);
}

// At any time, refresh_from brackets it by the refresh before, and
// refresh_at (after the clock's refresh) by the one after: against time_of.
TEST(RefreshClock, RefreshesBracketAnyTime)
{
    Random random{7};
    for (int i = 0; i < 20000; i++) {
        RefreshClock clock;
        clock.msc = static_cast<int64_t>(random.next() >> 24);
        clock.time = static_cast<int64_t>(random.next() >> 14);
        clock.period = 1000000 + random.upto(40 * ms);
        const int64_t t = clock.time + random.upto(2 * second) - second;
        const int64_t from = refresh_from(clock, t);
        ASSERT_LT(time_of(clock, from - 1), t) << i;
        ASSERT_LE(t, time_of(clock, from)) << i;
        const int64_t at = refresh_at(clock, t);
        if (t >= clock.time) {
            ASSERT_LE(time_of(clock, at), t) << i;
            ASSERT_LT(t, time_of(clock, at + 1)) << i;
        } else {
            ASSERT_EQ(at, clock.msc) << i;
        }
    }
}

} // namespace
