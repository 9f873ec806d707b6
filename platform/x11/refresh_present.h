#pragma once

#include <functional>
#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include "refresh_pace.h"

// A window's frames shown at the screen's refreshes, through the Present
// extension (1.2 or later): each frame is drawn into a pixmap of the
// window's depth, and the server copies it into the window at the refresh
// it is meant for, so nothing tears and no frame lands in the same refresh
// as another. The server says when each went up (CompleteNotify) and when
// its pixmap may be drawn into again (IdleNotify); two pixmaps are drawn in
// turn, the program one frame ahead of the screen.
// A server that stops refreshing the window (a monitor that goes off, a
// hidden window on some servers) would hold the run: once a frame has not
// gone up well after its refresh, the window keeps time by the clock until
// the server shows it refreshes again.
class RefreshPresent {
public:
    // Null where the server has no Present 1.2 or later, or will not
    // present to this window. `window_format` is the window's RENDER
    // picture format, or null: the pixmaps then have no pictures.
    // `shares_memory`: the server can read the program's shared segments
    // (MIT-SHM, in its own byte order), so a frame the program draws
    // itself can be drawn straight into the pixmap's memory.
    static std::unique_ptr<RefreshPresent> open(Display *display, Window window, int depth,
                                                XRenderPictFormat *window_format, bool shares_memory,
                                                int frames_per_second);
    ~RefreshPresent();

    RefreshPresent(const RefreshPresent &) = delete;
    RefreshPresent &operator=(const RefreshPresent &) = delete;

    // A pixmap to draw the next frame into, its picture (or 0), and where it
    // was asked for `in_memory`, the memory it lies in: 32-bit pixels of the
    // window's format, rows `pitch` bytes apart (null where the server
    // cannot share it).
    struct Back {
        Pixmap pixmap = 0;
        Picture picture = 0;
        void *pixels = nullptr;
        int pitch = 0;
    };
    // The pixmap of width × height that no presentation reads any more,
    // waiting for the server to let go of one. False where the server is
    // not refreshing the window: the frame is then the clock's (next()).
    // `in_memory`: pixmaps in shared memory, for a frame the program draws
    // itself, so the server's copy into the window is the only one it
    // makes, as a put was; else the server's own, which a server that
    // draws on the graphics card draws into there.
    bool take_back(int width, int height, bool in_memory, Back &back);
    // The refresh the next frame goes up at, and its time by the clock.
    RefreshTarget next();
    // Shows the pixmap take_back() gave at (x, y) of the window at `target`.
    void present(int x, int y, const RefreshTarget &target);
    // Copies the pixmap of the last frame presented into the window at
    // (x, y) with `gc`, as after an Expose: false where there is none.
    bool repaint(GC gc, int x, int y);
    // Takes note of a Present event; false for any other.
    bool note_event(XEvent &event);

private:
    struct Pixmaps;
    RefreshPresent(Display *display, Window window, int depth, XRenderPictFormat *format, bool shares_memory,
                   int frames_per_second);
    void make(int index);
    void free_pixmaps();
    void completed(uint64_t msc, uint64_t ust, uint32_t frame_serial, bool frame);
    // Takes the server's news until `done`, or until well after `due`:
    // then the beat is taken for lost, and false.
    bool wait_until(const std::function<bool()> &done, int64_t due);
    void take_present_events();
    void probe();

    Display *display;
    Window window;
    int depth;
    XRenderPictFormat *format;
    bool shares_memory; // still worth a shared segment
    int opcode = 0;
    XID selection = 0;
    RefreshPace pace;
    RefreshClock clock;
    // The first refresh heard of, for the period over the longest span.
    int64_t first_msc = -1, first_time = 0;
    int64_t recent_msc = 0, recent_time = 0; // the start of the last few
    bool beat = true;                        // the server's refreshes are coming
    bool probing = false;                    // a NotifyMSC asks whether they come again
    uint32_t serial = 0;                     // of the last frame presented
    uint32_t shown_serial = 0;               // of the last frame the server says went up
    int64_t previous_due = 0;                // the refresh time of the frame before the last
    std::unique_ptr<Pixmaps> pixmaps;
    int taken = -1;      // the pixmap take_back() gave, until present()
    int last_shown = -1; // the pixmap presented last
};
