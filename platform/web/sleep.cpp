#include <ctime>

#include <emscripten.h>

#include "pacing.h"
#include "web/page_calls.h"

// A page that blocks is never painted: every wait goes back to the browser.
// Frames wait for the browser's animation frames, so that each one is shown
// at a refresh of the screen, and a hidden page holds the run.
void sleep_until(int64_t monotonic)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t left = monotonic - (static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec);
    page_wait_for_frame(left > 0 ? static_cast<double>(left) / 1e6 : 0.0);
}

void sleep_for(int milliseconds) { emscripten_sleep(static_cast<unsigned>(milliseconds > 0 ? milliseconds : 0)); }
