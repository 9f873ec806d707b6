#pragma once

#include <string>

// The one kind of failure the console and image layers report. It is thrown
// by value and carries a message; report() prints it and ends the process.
class Error {
public:
    explicit Error(const char *message);
    explicit Error(const std::string &message);
    // A failure seen through another layer: "<message>\n<error's message>".
    Error(const char *message, const Error &error);

    // The run asked to end by signal N (SIGINT, SIGTERM, SIGHUP): it carries
    // no message, and report() ends with status 128 + N, as a shell shows a
    // process that signal ended.
    static Error interrupted(int signal);

    const char *message() const;
    // "error: <message>" on standard error, then exit status 1; for an
    // interrupted run, nothing and 128 + N.
    [[noreturn]] void report() const;

private:
    std::string text;
    int status = 1;
};
