#pragma once
// A program started as a child, with the environment and limits a test
// gives it, watched while it runs and measured when it ends. The one way a
// test runs the real program (or another of the build's programs): no shell,
// no quoting, and a time limit that ends a stuck run as a failure of its own.

#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramRun {
    std::string dir;                      // working directory
    std::string program = DORBO3_BINARY;  // what is run
    std::vector<std::string> args;        // its arguments
    std::vector<std::string> env;         // NAME=VALUE, on top of a bare PATH and HOME=dir
    long file_size_limit = -1;            // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1: none
    long address_space_kib = 0;           // RLIMIT_AS, as `ulimit -v` sets it; 0: none
    std::string stdout_path, stderr_path; // default: dir + ".out" and dir + ".err", read and removed
    bool measure_peak = false;            // fill in ProgramEnd::max_rss_kib
};

struct ProgramEnd {
    bool exited = false;  // false: ended by a signal (or still running, killed)
    int status = -1;      // the exit status, or the signal
    long max_rss_kib = 0; // its peak resident memory, when measured
    std::string output;   // all it wrote on stdout (unless sent elsewhere)
    std::string errors;   // all it wrote on stderr (unless sent elsewhere)
};

// Starts the program as described.
pid_t start_program(const ProgramRun &run);
// Waits for it at most `seconds`, then kills it (and reports that).
ProgramEnd wait_program(pid_t pid, const ProgramRun &run, int seconds);
// Both: runs it to its end, or for at most `seconds`.
ProgramEnd run_program(const ProgramRun &run, int seconds);
