#pragma once

#include <memory>

#include "lending_check.h"
#include "output.h"
#include "platform/format.h"
#include "wayland/connection.h"
#include "wayland/fit.h"
#include "wayland/shm_buffers.h"

struct wl_event_queue;

// What a Wayland window shows, and the memory it is in: the console's
// frames, lent and handed back, and the window-sized buffers the picture is
// drawn into, enlarged, wherever the window does not show it one pixel per
// device pixel. The window's protocol (the surface, configures, scales) is
// WaylandWindow's; here are only buffers, which are busy from the moment
// they are attached until the compositor releases them.
//
// Releases come on an event queue of their own, and a wait for one handles
// nothing else: no configure, close or key is acted on in the middle of a
// frame, and the layout a frame was begun for is the one it is drawn in.
// The wait is sliced, so that a signal's request to end the run
// (interrupt.h) ends it promptly, by Error::interrupted, and bounded: a
// compositor that keeps every buffer past it is not waited for again until
// it gives one back, and the frames in between are not shown (a frame of
// plain memory is lent meanwhile). A compositor gone ends the run with the
// connection's one line.
class WindowBuffers {
public:
    // Buffers for pictures of width × height in `format`: the frames are two
    // picture-sized wl_shm buffers where the format is the compositor's
    // XRGB8888, else one of plain memory. Throws Error, before anything is
    // shown, for a format the window cannot show or memory it cannot have.
    WindowBuffers(WaylandConnection &connection, int width, int height, const Format &format);
    ~WindowBuffers();
    WindowBuffers(const WindowBuffers &) = delete;
    WindowBuffers &operator=(const WindowBuffers &) = delete;

    // The frame the console's next picture goes into (Output::acquire()):
    // one the compositor is not reading, waited for within the bound, else
    // one that is not shown as it is.
    // With `may_wait` false (a compositor that is not drawing the window,
    // which gives nothing back meanwhile) only what it gave back already.
    Frame lend(bool may_wait = true);
    // The frame lend() gave, handed back by Output::present(): from now on
    // it is the picture shown. `frame.buffer` names it for show().
    void take_back(const Frame &frame);

    // A buffer showing the frame `picture` laid out as `layout`: that very
    // frame where the layout is one pixel per device pixel and the
    // compositor is not reading it, else a free window-sized buffer with the
    // picture drawn in where the layout places it, black around. Attach it,
    // then call attached(). Null where the compositor keeps every buffer:
    // nothing is shown then.
    ShmBuffer *show(int picture, const DeviceLayout &layout, bool may_wait = true);
    // A free window-sized buffer all black, for a window with no picture
    // yet; null as for show().
    ShmBuffer *black(const DeviceLayout &layout);
    // `buffer` was attached and committed: the compositor reads it until it
    // gives it back.
    void attached(ShmBuffer &buffer);

private:
    ShmBuffer *free_window_buffer(const DeviceLayout &layout, bool may_wait = true);
    // A free one of `buffers`, waited for unless they are `held` or it `may`
    // not; -1 where none is, and `held` then (where it waited).
    int free_buffer(const ShmBuffers &buffers, bool &held, bool may_wait);
    long layout_id(const DeviceLayout &layout);

    WaylandConnection &connection;
    wl_event_queue *releases = nullptr;
    int width, height;
    Format format;
    bool xrgb;                                 // the console's format is the compositor's XRGB8888
    std::unique_ptr<ShmBuffers> pictures;      // the console's frames, where xrgb
    std::unique_ptr<PlainFrameMemory> plain;   // the console's one frame, otherwise
    std::unique_ptr<ShmBuffers> window;        // window-sized buffers
    std::unique_ptr<PlainFrameMemory> unshown; // lent while the compositor keeps every picture
    static constexpr int unshown_frame = 2;    // its token: the pictures are 0 and 1
    // The compositor kept every one of the pictures, or of the window
    // buffers, past the bound, and gave none back since.
    bool pictures_held = false, window_held = false;
    LendingCheck lending; // the handover's rules, in debug builds
    // The borders drawn: each window buffer remembers the layout it last got
    // its border for by this number, which changes with the layout.
    DeviceLayout border_layout;
    long border_id = 0;
};
