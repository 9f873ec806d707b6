#include "interrupt.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

const int watched[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
bool installed[3];

volatile sig_atomic_t received = 0;
std::atomic<const char *> writing_path{nullptr}; // lock-free, so safe in the handler

// Only async-signal-safe calls here.
void on_signal(int signal)
{
    if (received) {
        if (const char *path = writing_path)
            unlink(path);
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        sigaction(signal, &plain, nullptr);
        raise(signal);
        return;
    }
    received = signal;
}

} // namespace

InterruptWatch::InterruptWatch()
{
    received = 0;
    for (int i = 0; i < 3; i++) {
        struct sigaction action = {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        // Blocking calls in libraries carry on; the console looks at the
        // request between frames and at each key poll.
        action.sa_flags = SA_RESTART;
        installed[i] = sigaction(watched[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN &&
                       sigaction(watched[i], &action, nullptr) == 0;
    }
}

InterruptWatch::~InterruptWatch()
{
    for (int i = 0; i < 3; i++)
        if (installed[i])
            sigaction(watched[i], &previous[i], nullptr);
    received = 0;
}

int InterruptWatch::pending() { return received; }

void InterruptWatch::writing(const char *path) { writing_path = path; }
