#pragma once

// SIGINT, SIGTERM and SIGHUP while the console is open ask the run to end
// rather than end it where it stands: the console finishes the frame in
// hand, then throws Error::interrupted, and the run unwinds and gives
// everything back as on any other way out. A second signal ends the process
// at once, for a run stuck where the first is never seen; a frame file being
// written then is removed, so none is left cut.
class InterruptWatch {
public:
    // Watches the three signals, except those the process was started with
    // ignored (nohup, a background job), which stay ignored.
    InterruptWatch();
    // Puts back what was there before.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

    // The signal that asked the run to end, 0 while none has.
    static int pending();

    // The file being written, removed if a second signal ends the process;
    // null once it is complete or gone. The path must outlive the mark.
    static void writing(const char *path);
};
