#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "options.h"
#include "platform/format.h"

// One picture's worth of an output's memory, lent to the console to fill.
struct Frame {
    void *pixels = nullptr; // pixel (0, 0) of a picture of the output's size and format
    int pitch = 0;          // bytes from one row to the next, at least width × bytes
    int buffer = -1;        // which of the output's buffers: its own token, handed back as it is
    // Bits every pixel must have set when the frame is presented, in a
    // 32-bit format whose channels leave them free: XRGB8888's padding
    // byte, which some compositors read as alpha. 0 where nothing is asked.
    uint32_t padding = 0;
};

// Where the console's frames go: a window, the whole screen, or a
// compositor's surface. The console and an output meet only here.
//
// The handover, the same for every output:
//  - acquire() lends the memory the console's next picture goes into: the
//    size and format the output was opened with, and not read by the display
//    any more. It may wait for the display to let go of one. What the memory
//    holds is whatever was last written into that buffer, and before anything
//    was, all 0. The same `buffer` is always the same memory, which lasts as
//    long as the output; an output with one buffer lends it every time.
//  - The console writes the picture, every pixel with the frame's `padding`
//    bits set, and hands the frame back to present(), which shows it. From
//    then on the display may go on reading it, and the console writes it
//    again only once a later acquire() lends it again.
//  - At most one frame is out at a time: every acquire() is followed by the
//    present() of that frame before the next acquire(). The console never
//    presents a frame it did not acquire, nor one twice.
// The console keeps its half in picture_frame.h. Debug builds check these
// rules on either side where they are relied on (lending_check.h).
// Which buffers there are, and when the display has finished reading one, is
// the output's own business: two shared-memory images the server reads in
// turn, a compositor's buffers given back by release events, or one buffer
// of plain memory that present() copies from before it returns.
//
// How a run ends, the same for every output:
//  - A close request (the window manager's or the compositor's) is acted on
//    by the next present(): the process ends at once with status 0, after the
//    output has given back what outlives it (a switched video mode), through
//    end_run() (run_end.h). The demo's own teardown does not run. key() never
//    acts on one: in the wait for a key after the last frame, which shows
//    nothing new, only a key ends the run.
//  - The display lost (its server or compositor gone, a protocol error, the
//    window destroyed by another program): the process ends at once with
//    status 1 and one "error: " line naming what happened, through end_run(),
//    wherever it is noticed (open, acquire, present or key). Nothing is given
//    back to a display that is gone.
//  - A signal's request to end (SIGINT, SIGTERM, SIGHUP) is not the output's:
//    the console ends the run between frames by throwing, so the output is
//    destroyed like any other, and the status is 128 + the signal. An output
//    that waits (for a buffer, for a key) does so in slices short enough that
//    the request is never held up for long; where the wait for a buffer may
//    have no end (a compositor that keeps them), the output looks at the
//    request between slices and throws Error::interrupted itself.
//  - Anything else an output cannot do throws an Error from the call that
//    found it, before anything of the frame is shown.
//  - The page (web/) has none of the three: a tab that is closed takes the
//    run with it, and there is no display to lose nor signal to take. Its
//    run ends by the demo's own end, or by an Error, shown as its one line.
class Output {
public:
    virtual ~Output() = default;
    virtual Frame acquire() = 0;
    virtual void present(const Frame &frame) = 0;
    // Whether a key event has arrived since the output was opened. With
    // `may_wait` (nothing was presented since the last call) it may wait up
    // to idle_wait_ms (picture_fit.h) for one, so a loop of calls sleeps
    // instead of spinning; otherwise it never blocks. The page waits for the
    // key itself, however long: nothing else can end its run, and the
    // browser wakes it when the key comes.
    virtual bool key(bool may_wait) = 0;
    // For a run of `frames_per_second` (the "fps" option), asked once when
    // the console opens: whether the output shows the frames on the
    // display's refreshes (refresh_pace.h) and so keeps the pace itself.
    // present() then returns once the frame is on its way to its refresh,
    // which may mean waiting for the display, and the console does not
    // sleep. Where the display stops refreshing, the output keeps time by
    // the clock, so the run still ends on time. False: the console keeps the
    // pace by its own clock, and present() shows each frame at once.
    virtual bool keep_pace(int frames_per_second)
    {
        (void)frames_per_second;
        return false;
    }
};

// The one buffer of an output that copies the picture out of plain memory in
// present(): lent every time, all 0 to begin with.
class PlainFrameMemory {
public:
    PlainFrameMemory(int width, int height, const Format &format)
        : pitch(width * format.bytes()), bytes(static_cast<size_t>(pitch) * height)
    {
    }
    Frame frame() { return Frame{bytes.data(), pitch, 0}; }

private:
    int pitch;
    std::vector<uint8_t> bytes;
};

// The output the "display" option chooses (display.cpp): in a Wayland
// session (WAYLAND_DISPLAY or WAYLAND_SOCKET set) a native Wayland window,
// falling back to X11 where that compositor cannot be used or does not
// answer, and DISPLAY is set; else X11. Throws an Error naming what was
// tried when nothing can be opened.
std::unique_ptr<Output> open_display_output(const char *title, int width, int height, const Format &format,
                                            const Options &options);

// The X11 output, on one connection to the display: full screen for root
// where the server allows, else a window (covering the screen with the
// "fullscreen" option). Throws Error("Cannot open X display") when there is none.
std::unique_ptr<Output> open_x11_output(const char *title, int width, int height, const Format &format,
                                        const Options &options);

// A native Wayland window on the compositor WAYLAND_SOCKET or
// WAYLAND_DISPLAY names (wayland/window.cpp). Throws an Error naming why,
// before anything is shown, when there is no compositor, it lacks what the
// window needs, or it does not answer or configure the window within a few
// seconds.
std::unique_ptr<Output> open_wayland_output(const char *title, int width, int height, const Format &format,
                                            const Options &options);
