#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "pacing.h"

namespace {

constexpr int64_t ms = 1000000;

struct Step {
    int64_t now, due; // due -1: the first frame
    int64_t show_at, next_due;
};

TEST(PaceStep, AbsoluteDeadlinesAndResynchronisation)
{
    const int64_t period = 20 * ms;
    const Step steps[] = {
        {1000 * ms, -1, 1000 * ms, 1020 * ms},        // the first frame goes out at once
        {1005 * ms, 1020 * ms, 1020 * ms, 1040 * ms}, // early: wait for the deadline
        // Late by less than a period: show now, but the next deadline stays
        // on the schedule, so a slow frame does not shift all later ones.
        {1031 * ms, 1020 * ms, 1031 * ms, 1040 * ms},
        {1040 * ms, 1040 * ms, 1040 * ms, 1060 * ms}, // exactly on time
        {1060 * ms, 1040 * ms, 1060 * ms, 1060 * ms}, // late by exactly one period: still on schedule
        // Late by more than a period (a pause): a new schedule from now,
        // not a burst of frames to catch up.
        {1500 * ms, 1060 * ms, 1500 * ms, 1520 * ms},
    };
    for (const Step &s : steps) {
        int64_t show_at = 0, next_due = 0;
        pace_step(s.now, s.due, period, show_at, next_due);
        EXPECT_EQ(show_at, s.show_at) << "now " << s.now / ms << " due " << s.due / ms;
        EXPECT_EQ(next_due, s.next_due) << "now " << s.now / ms << " due " << s.due / ms;
    }
}

// Many frames that each take a little longer than planned to wake up still
// keep to the schedule: frame k is due at start + k periods.
TEST(PaceStep, NoDriftOverALongRun)
{
    const int64_t period = 1000000000 / 60;
    int64_t due = -1, now = 0, start = 0;
    for (int frame = 0; frame < 6000; frame++) {
        int64_t show_at, next_due;
        pace_step(now, due, period, show_at, next_due);
        if (frame == 0)
            start = show_at;
        EXPECT_EQ(show_at, start + frame * period);
        due = next_due;
        now = show_at + 3 * ms; // the wake-up and the drawing take 3 ms
    }
}

// A pause of no length, or a negative one (a program's arithmetic gone
// wrong), is no pause: not a wait of 71 minutes from a wrapped microsecond
// count. The bound is only there to tell "at once" from "never".
TEST(SleepFor, NoLengthOrLessReturnsAtOnce)
{
    for (int milliseconds : {0, -1, -1000, INT32_MIN}) {
        const auto start = std::chrono::steady_clock::now();
        sleep_for(milliseconds);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << milliseconds;
    }
}

} // namespace
