#include "run_end.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

void end_run(int status, const std::string &message)
{
    if (!message.empty()) {
        // The line may be lost to a closed pipe; the status must still be ours, not SIGPIPE's.
        std::signal(SIGPIPE, SIG_IGN);
        std::fprintf(stderr, "error: %s\n", message.c_str());
    }
    std::fflush(nullptr);
    _exit(status);
}
