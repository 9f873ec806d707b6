#pragma once

#include <string>

// Ends the process at once with `status`: where the run cannot go on and
// must not unwind through a display that is gone (a lost connection, a
// protocol error, a window destroyed), or where it ends on a close request.
// A non-empty `message` goes to standard error as one "error: " line first,
// even if standard error is a pipe nobody reads any more; everything written
// so far is flushed. Nothing of the program runs after it, destructors
// included: what the process holds of a display goes with its connection.
[[noreturn]] void end_run(int status, const std::string &message = std::string());
