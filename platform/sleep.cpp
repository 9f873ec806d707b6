#include <cerrno>
#include <ctime>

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

void sleep_for(int milliseconds)
{
    // As the page's does: nothing for a pause of no length, and any length
    // without wrapping around a microsecond count.
    if (milliseconds <= 0)
        return;
    timespec length;
    length.tv_sec = milliseconds / 1000;
    length.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    nanosleep(&length, nullptr);
}
