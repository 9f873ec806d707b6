#pragma once
// The real program started as a child, with the environment and limits a
// test gives it, watched while it runs and measured when it ends.

#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramRun {
    std::string dir;                 // working directory
    std::vector<std::string> env;    // NAME=VALUE, on top of a bare PATH and HOME=dir
    long file_size_limit = -1;       // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1: none
    std::string stdout_path, stderr_path; // default: /dev/null and dir/../NAME.err
    bool measure_peak = false;       // fill in ProgramEnd::max_rss_kib
};

struct ProgramEnd {
    bool exited = false;             // false: ended by a signal (or still running, killed)
    int status = -1;                 // the exit status, or the signal
    long max_rss_kib = 0;            // its peak resident memory, when measured
    std::string errors;              // all it wrote on stderr
};

// Starts DORBO3_BINARY as described.
pid_t start_program(const ProgramRun &run);
// Waits for it at most `seconds`, then kills it (and reports that).
ProgramEnd wait_program(pid_t pid, const ProgramRun &run, int seconds);
