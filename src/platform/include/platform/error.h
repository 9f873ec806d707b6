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

    const char *message() const;
    // "error: <message>" on standard error, then exit status 1.
    [[noreturn]] void report() const;

private:
    std::string text;
};
