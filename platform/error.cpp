#include "platform/error.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

Error::Error(const char *message) : text(message) {}

Error::Error(const std::string &message) : text(message) {}

Error::Error(const char *message, const Error &error)
    : text(std::string(message) + "\n" + error.text), status(error.status)
{
}

Error Error::interrupted(int signal)
{
    Error error("");
    error.status = 128 + signal;
    return error;
}

const char *Error::message() const { return text.c_str(); }

void Error::report() const
{
    if (status == 1) {
        // Standard error may be a pipe that nobody reads any more: the line
        // is lost then, but the status must still be the error's, not SIGPIPE's.
        std::signal(SIGPIPE, SIG_IGN);
        std::fprintf(stderr, "error: %s\n", text.c_str());
        std::fflush(stderr);
    }
    std::exit(status);
}
