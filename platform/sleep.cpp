#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "pacing.h"

void sleep_until(int64_t monotonic)
{
    constexpr int64_t second = 1000000000;
    timespec until;
    until.tv_sec = static_cast<time_t>(monotonic / second);
    until.tv_nsec = static_cast<long>(monotonic % second);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void sleep_for(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }
