#include "wayland/stderr_lines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "printable.h"

StderrLines::StderrLines()
{
    // Memory rather than a pipe: nothing blocks however much is printed.
    kept = memfd_create("dorbo3-stderr", MFD_CLOEXEC);
    if (kept < 0)
        return;
    std::fflush(stderr);
    saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(kept, STDERR_FILENO) < 0) {
        // Left on the terminal, then: a line too many, not a run lost.
        if (saved >= 0)
            close(saved);
        close(kept);
        saved = kept = -1;
    }
}

StderrLines::~StderrLines() { restore(); }

void StderrLines::restore()
{
    if (kept < 0)
        return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    char buffer[1024];
    ssize_t got;
    off_t at = 0;
    // At most a few KiB: enough to explain, never a flood in one line.
    while (text.size() < 4096 && (got = pread(kept, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    close(kept);
    saved = kept = -1;
}

std::string StderrLines::lines()
{
    restore();
    std::string joined, line;
    auto add = [&] {
        if (line.empty())
            return;
        if (!joined.empty())
            joined += "; ";
        joined += printable(line);
        line.clear();
    };
    for (char c : text) {
        if (c == '\n')
            add();
        else
            line += c;
    }
    add();
    return joined;
}
