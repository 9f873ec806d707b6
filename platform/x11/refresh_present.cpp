#include "x11/refresh_present.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xpresent.h>
#include <xcb/present.h>

#include "pacing.h"
#include "x11/connection.h"

namespace {

// The pixmaps drawn into in turn: the next frame's, waiting for its refresh,
// and the one on screen, which is let go of as the next goes up, in time for
// the frame after (present() returns only once the frame before is up).
constexpr int pixmap_count = 2;

// The serials of the NotifyMSC asked: for the refresh now, and for one to come.
constexpr uint32_t now_serial = 0, refresh_serial = 1;

// The fewest refreshes the period is measured over.
constexpr int64_t period_span = 4;

Bool is_present_event(Display *, XEvent *event, XPointer opcode)
{
    return event->type == GenericEvent && event->xcookie.extension == *reinterpret_cast<int *>(opcode);
}

// The server's Present version, asked for 1.2: Xlib's binding asks for 1.0
// and is told no more.
bool present_1_2(Display *display)
{
    xcb_connection_t *connection = XGetXCBConnection(display);
    xcb_present_query_version_reply_t *reply =
        xcb_present_query_version_reply(connection, xcb_present_query_version(connection, 1, 2), nullptr);
    if (!reply)
        return false;
    const bool new_enough = reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 2);
    free(reply);
    return new_enough;
}

// Whether shared pixmaps of `depth` can be had, 32 bits a pixel.
bool shared_pixmaps(Display *display, int depth)
{
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps) || !pixmaps || XShmPixmapFormat(display) != ZPixmap)
        return false;
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count && !found; i++)
        found = formats[i].depth == depth && formats[i].bits_per_pixel == 32;
    if (formats)
        XFree(formats);
    return found;
}

} // namespace

struct RefreshPresent::Pixmaps {
    struct One {
        Pixmap pixmap = 0;
        Picture picture = 0;
        XShmSegmentInfo segment{}; // where it lies in shared memory, if it does
        void *pixels = nullptr;
        bool busy = false;   // presented, and its IdleNotify not come yet
        uint32_t serial = 0; // of its last presentation
        int64_t due = 0;     // the time of that presentation's refresh
    };
    One one[pixmap_count];
    int width = 0, height = 0;
    bool in_memory = false;
};

RefreshPresent::RefreshPresent(Display *display, Window window, int depth, XRenderPictFormat *format,
                               bool shares_memory, int frames_per_second)
    : display(display), window(window), depth(depth), format(format),
      shares_memory(shares_memory && shared_pixmaps(display, depth)), pace(frames_per_second),
      pixmaps(new Pixmaps)
{
}

std::unique_ptr<RefreshPresent> RefreshPresent::open(Display *display, Window window, int depth,
                                                     XRenderPictFormat *window_format, bool shares_memory,
                                                     int frames_per_second)
{
    int opcode = 0, event_base = 0, error_base = 0;
    if (!XPresentQueryExtension(display, &opcode, &event_base, &error_base) || !present_1_2(display))
        return nullptr;
    std::unique_ptr<RefreshPresent> present(
        new RefreshPresent(display, window, depth, window_format, shares_memory, frames_per_second));
    present->opcode = opcode;
    XID selection = 0;
    // Where the server knows the refresh now and the next one's time, the
    // first frame already goes up on the beat.
    if (failed_quietly(display, [&] {
            selection = XPresentSelectInput(display, window, PresentCompleteNotifyMask | PresentIdleNotifyMask);
            XPresentNotifyMSC(display, window, now_serial, 0, 0, 0);
        }))
        return nullptr;
    present->selection = selection;
    // The refresh now, answered at once; then two to come, whose times tell
    // the period. A server's times may be a little off each refresh (Xvfb's
    // by half a millisecond): over a span of several, that is a small part
    // of the period. A server that does not answer at once will not show
    // frames at their refreshes either.
    present->take_present_events();
    if (present->first_msc < 0 && present->clock.time == 0)
        return nullptr;
    const uint64_t now = static_cast<uint64_t>(present->clock.msc);
    XPresentNotifyMSC(display, window, refresh_serial, now + 1, 0, 0);
    XPresentNotifyMSC(display, window, refresh_serial, now + 1 + period_span, 0, 0);
    XFlush(display);
    return present;
}

RefreshPresent::~RefreshPresent()
{
    // The last frame goes up before the window goes: a run that ends by
    // itself (the "key" option) shows it, as a run without Present does.
    if (beat && serial != shown_serial) {
        const uint32_t last = serial;
        wait_until([this, last] { return shown_serial == last; }, previous_due);
    }
    free_pixmaps();
    if (selection)
        XPresentFreeInput(display, window, selection);
}

void RefreshPresent::completed(uint64_t msc, uint64_t ust, uint32_t frame_serial, bool frame)
{
    if (frame && frame_serial - shown_serial < 0x80000000u)
        shown_serial = frame_serial;
    if (ust == 0)
        return;
    const int64_t time = static_cast<int64_t>(ust) * 1000;
    const int64_t count = static_cast<int64_t>(msc);
    // An answer for the refresh now may carry the time of asking, not the
    // refresh's: it counts, but is no measure of the period.
    if (!frame && frame_serial == now_serial) {
        if (count >= clock.msc) {
            clock.msc = count;
            clock.time = time;
        }
        return;
    }
    if (first_msc < 0 || count < first_msc) {
        first_msc = recent_msc = count;
        first_time = recent_time = time;
    } else if (count >= first_msc + period_span) {
        clock.period = (time - first_time) / (count - first_msc);
    }
    // A window moved to a monitor of another rate: the span starts again
    // once the last few refreshes plainly disagree with it.
    if (count >= recent_msc + period_span) {
        const int64_t recent = (time - recent_time) / (count - recent_msc);
        if (clock.period > 0 && (recent * 100 > clock.period * 103 || recent * 103 < clock.period * 100)) {
            first_msc = recent_msc;
            first_time = recent_time;
            clock.period = recent;
        }
        recent_msc = count;
        recent_time = time;
    }
    if (count >= clock.msc) {
        clock.msc = count;
        clock.time = time;
    }
    beat = true;
    probing = false;
}

bool RefreshPresent::note_event(XEvent &event)
{
    if (event.type != GenericEvent || event.xcookie.extension != opcode)
        return false;
    if (!XGetEventData(display, &event.xcookie))
        return true;
    if (event.xcookie.evtype == PresentCompleteNotify) {
        const auto *done = static_cast<XPresentCompleteNotifyEvent *>(event.xcookie.data);
        completed(done->msc, done->ust, done->serial_number, done->kind == PresentCompleteKindPixmap);
    } else if (event.xcookie.evtype == PresentIdleNotify) {
        const auto *idle = static_cast<XPresentIdleNotifyEvent *>(event.xcookie.data);
        for (Pixmaps::One &one : pixmaps->one)
            if (one.pixmap == idle->pixmap && one.serial == idle->serial_number)
                one.busy = false;
    }
    XFreeEventData(display, &event.xcookie);
    return true;
}

void RefreshPresent::take_present_events()
{
    XEvent event;
    while (XCheckIfEvent(display, &event, is_present_event, reinterpret_cast<XPointer>(&opcode)))
        note_event(event);
}

void RefreshPresent::probe()
{
    if (probing)
        return;
    // Answered at the next refresh, if there is one.
    XPresentNotifyMSC(display, window, refresh_serial, 0, 1, 0);
    XFlush(display);
    probing = true;
}

bool RefreshPresent::wait_until(const std::function<bool()> &done, int64_t due)
{
    const int64_t deadline = due + beat_lost_after(clock.period);
    for (;;) {
        take_present_events();
        if (done())
            return true;
        const int64_t left = deadline - monotonic_now();
        if (left <= 0) {
            // Nothing went up well after it should have: the clock keeps
            // time until a refresh is heard of again.
            beat = false;
            probe();
            return false;
        }
        events_arrived(display, static_cast<int>(left / 1000000) + 1);
    }
}

void RefreshPresent::free_pixmaps()
{
    // The server keeps a pixmap that is still to be shown until it is, and
    // a segment attached until its pixmaps are gone.
    for (Pixmaps::One &one : pixmaps->one) {
        if (one.picture)
            XRenderFreePicture(display, one.picture);
        if (one.pixmap)
            XFreePixmap(display, one.pixmap);
        if (one.pixels) {
            XShmDetach(display, &one.segment);
            shmdt(one.segment.shmaddr);
        }
        one = Pixmaps::One();
    }
    last_shown = -1;
}

void RefreshPresent::make(int index)
{
    Pixmaps &p = *pixmaps;
    Pixmaps::One &one = p.one[index];
    const unsigned w = static_cast<unsigned>(p.width), h = static_cast<unsigned>(p.height);
    if (p.in_memory) {
        XShmSegmentInfo &segment = one.segment;
        segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(w) * 4 * h, IPC_CREAT | 0600);
        void *address = segment.shmid < 0 ? reinterpret_cast<void *>(-1) : shmat(segment.shmid, nullptr, 0);
        // Gone with its last attachment, whatever becomes of either side.
        if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, nullptr);
        if (address != reinterpret_cast<void *>(-1)) {
            segment.shmaddr = static_cast<char *>(address);
            // A pixmap's memory is the server's to write too.
            segment.readOnly = False;
            Status attached = False;
            Pixmap pixmap = 0;
            const bool refused = failed_quietly(display, [&] {
                attached = XShmAttach(display, &segment);
                if (attached)
                    pixmap = XShmCreatePixmap(display, window, segment.shmaddr, &segment, w, h,
                                              static_cast<unsigned>(depth));
            });
            if (attached && !refused) {
                one.pixmap = pixmap;
                one.pixels = address;
            } else {
                if (attached)
                    failed_quietly(display, [&] {
                        if (pixmap)
                            XFreePixmap(display, pixmap);
                        XShmDetach(display, &segment);
                    });
                shmdt(address);
            }
        }
        if (!one.pixels) {
            // A server that will not share one will not share the next.
            one.segment = XShmSegmentInfo{};
            shares_memory = false;
            p.in_memory = false;
        }
    }
    if (!one.pixmap)
        one.pixmap = XCreatePixmap(display, window, w, h, static_cast<unsigned>(depth));
    if (format)
        one.picture = XRenderCreatePicture(display, one.pixmap, format, 0, nullptr);
}

bool RefreshPresent::take_back(int width, int height, bool in_memory, Back &back)
{
    take_present_events();
    if (!beat) {
        probe();
        return false;
    }
    // The first frame waits for the period (a few refreshes after the window
    // opened), so the run is on the beat from the start.
    if (clock.period <= 0 &&
        !wait_until([this] { return clock.period > 0; }, monotonic_now() + period_span * 50000000))
        return false;
    Pixmaps &p = *pixmaps;
    in_memory = in_memory && shares_memory;
    if (p.width != width || p.height != height || p.in_memory != in_memory) {
        free_pixmaps();
        p.width = width;
        p.height = height;
        p.in_memory = in_memory;
    }
    // The pixmap presented longest ago is the first to be let go of.
    Pixmaps::One *oldest = &p.one[0];
    for (Pixmaps::One &one : p.one)
        if (!one.busy || (oldest->busy && one.serial - oldest->serial > 0x80000000u))
            oldest = &one;
    if (oldest->busy && !wait_until([oldest] { return !oldest->busy; }, oldest->due))
        return false;
    taken = static_cast<int>(oldest - p.one);
    if (!oldest->pixmap)
        make(taken);
    back = Back{oldest->pixmap, oldest->picture, oldest->pixels, oldest->pixels ? width * 4 : 0};
    return true;
}

RefreshTarget RefreshPresent::next() { return pace.next(monotonic_now(), clock); }

void RefreshPresent::present(int x, int y, const RefreshTarget &target)
{
    Pixmaps::One &one = pixmaps->one[taken];
    taken = -1;
    serial++;
    XPresentPixmap(display, window, one.pixmap, serial, None, None, x, y, None, None, None, 0,
                   static_cast<uint64_t>(target.msc), 0, 0, nullptr, 0);
    XFlush(display);
    one.busy = true;
    one.serial = serial;
    one.due = target.time;
    last_shown = static_cast<int>(&one - pixmaps->one);
    // The frame before this one on screen first: the program then runs one
    // frame ahead of the screen, time enough to make the next, and a pause
    // of its own starts as this frame goes up, not frames before.
    const uint32_t before = serial - 1;
    wait_until([this, before] { return shown_serial - before < 0x80000000u; }, previous_due);
    previous_due = target.time;
}

bool RefreshPresent::repaint(GC gc, int x, int y)
{
    if (last_shown < 0 || !pixmaps->one[last_shown].pixmap)
        return false;
    XCopyArea(display, pixmaps->one[last_shown].pixmap, window, gc, 0, 0, static_cast<unsigned>(pixmaps->width),
              static_cast<unsigned>(pixmaps->height), x, y);
    XFlush(display);
    return true;
}
