// Watches another program's window at every refresh of the X server, for a
// program that may not present through Present at all, so which of its
// frames each refresh showed cannot be read from its own events.
//   refresh_sampler [--title TITLE] [--delay MS] OUT [SECONDS]
// Waits for a top-level window titled TITLE ("Plinket & Dorbo") to be
// mapped, then at every MSC of the screen (a NotifyMSC chain on a window of
// its own) writes one line to OUT, flushed as it goes:
//   MSC HASH DRAWS
// HASH (16 hex digits) of the window's middle row and middle column, read
// back MS (4) milliseconds after the refresh; DRAWS how many drawing
// operations had reached the window (Damage, raw rectangles) when the
// server read it. DRAWS counts in the server's own order: a frame identical
// to the one before it still shows as a new draw, which the pixels alone
// cannot tell. Prints "watching" once a window mapped from then on will be
// seen. Ends with status 0 when the window is unmapped or destroyed; 1 when
// none came within SECONDS (120) or the display fails; 2 on a wrong command
// line; 3 where the server lacks Present or Damage.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xpresent.h>
#include <X11/extensions/damageproto.h>
#include <X11/extensions/damagewire.h>

namespace {

// The Damage requests are made by hand: libXdamage's header is not among
// the build packages, while the protocol's own headers are.
int damage_opcode = 0;
int damage_event = 0;

// What the wire-to-event hook keeps of a DamageNotify, in the XEvent's pad.
struct DamageSeen {
    int type;
    unsigned long serial;
    Window drawable;
    bool more;
};

Bool damage_to_event(Display *display, XEvent *event, xEvent *wire)
{
    auto *notify = reinterpret_cast<xDamageNotifyEvent *>(wire);
    DamageSeen seen;
    seen.type = notify->type & 0x7f;
    // The serial is that of the last of our requests the server had done
    // when it drew: what orders a draw against our reads.
    seen.serial = _XSetLastRequestRead(display, reinterpret_cast<xGenericReply *>(wire));
    seen.drawable = notify->drawable;
    seen.more = (notify->level & DamageNotifyMore) != 0;
    static_assert(sizeof seen <= sizeof(XEvent), "fits an XEvent");
    std::memset(event, 0, sizeof *event);
    std::memcpy(event, &seen, sizeof seen);
    return True;
}

bool start_damage(Display *display)
{
    int first_error = 0;
    if (!XQueryExtension(display, DAMAGE_NAME, &damage_opcode, &damage_event, &first_error))
        return false;
    LockDisplay(display);
    auto *request = reinterpret_cast<xDamageQueryVersionReq *>(
        _XGetRequest(display, static_cast<CARD8>(damage_opcode), sz_xDamageQueryVersionReq));
    request->damageReqType = X_DamageQueryVersion;
    request->majorVersion = DAMAGE_MAJOR;
    request->minorVersion = DAMAGE_MINOR;
    xDamageQueryVersionReply reply;
    Status status = _XReply(display, reinterpret_cast<xReply *>(&reply), 0, xTrue);
    UnlockDisplay(display);
    if (!status || reply.majorVersion < 1)
        return false;
    XESetWireToEvent(display, damage_event + XDamageNotify, damage_to_event);
    return true;
}

void watch_draws(Display *display, Window window)
{
    LockDisplay(display);
    auto *request = reinterpret_cast<xDamageCreateReq *>(
        _XGetRequest(display, static_cast<CARD8>(damage_opcode), sz_xDamageCreateReq));
    request->damageReqType = X_DamageCreate;
    request->damage = static_cast<CARD32>(XAllocID(display));
    request->drawable = static_cast<CARD32>(window);
    request->level = XDamageReportRawRectangles;
    UnlockDisplay(display);
}

// The window watched, once mapped. It can go away between any two
// requests; that ends the watch, found by the next read failing. A window
// only looked at can go as well, which is no fault. Anything else is a
// fault of the watch.
Window target = 0;
bool window_gone = false;

int on_error(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadWindow || error->error_code == BadMatch || error->error_code == BadDrawable) {
        // BadMatch names no resource: it is the read of a window no longer
        // viewable.
        if (target && (error->error_code == BadMatch || error->resourceid == target))
            window_gone = true;
        return 0;
    }
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "refresh_sampler: X error: %s (request %d.%d)\n", text, error->request_code,
                 error->minor_code);
    std::exit(1);
}

uint64_t fnv(uint64_t hash, unsigned long value)
{
    for (int i = 0; i < 4; i++) {
        hash ^= (value >> (8 * i)) & 0xff;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The middle row and column, where any frame that differs from the one
// before it almost always does.
bool read_strip(Display *display, Window window, int width, int height, uint64_t &hash)
{
    hash = 1469598103934665603ull;
    XImage *row = XGetImage(display, window, 0, height / 2, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    if (!row)
        return false;
    for (int x = 0; x < width; x++)
        hash = fnv(hash, XGetPixel(row, x, 0));
    XDestroyImage(row);
    XImage *column =
        XGetImage(display, window, width / 2, 0, 1, static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!column)
        return false;
    for (int y = 0; y < height; y++)
        hash = fnv(hash, XGetPixel(column, 0, y));
    XDestroyImage(column);
    return true;
}

Bool is_draw(Display *, XEvent *event, XPointer) { return event->type == damage_event + XDamageNotify; }

bool titled(Display *display, Window window, const std::string &title)
{
    char *name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    bool same = title == name;
    XFree(name);
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    std::string title = "Plinket & Dorbo";
    long delay_ms = 4;
    int arg = 1;
    for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
        if (!std::strcmp(argv[arg], "--title")) {
            title = argv[arg + 1];
        } else if (!std::strcmp(argv[arg], "--delay")) {
            char *end = nullptr;
            delay_ms = std::strtol(argv[arg + 1], &end, 10);
            if (end == argv[arg + 1] || *end || delay_ms < 0 || delay_ms > 15) {
                std::fprintf(stderr, "refresh_sampler: --delay takes 0 to 15 ms: %s\n", argv[arg + 1]);
                return 2;
            }
        } else {
            break;
        }
    }
    if (argc - arg < 1 || argc - arg > 2 || argv[arg][0] == '-') {
        std::fprintf(stderr, "usage: refresh_sampler [--title TITLE] [--delay MS] OUT [SECONDS]\n");
        return 2;
    }
    double seconds = 120;
    if (argc - arg == 2) {
        char *end = nullptr;
        seconds = std::strtod(argv[arg + 1], &end);
        if (end == argv[arg + 1] || *end || !(seconds > 0)) {
            std::fprintf(stderr, "refresh_sampler: not a number of seconds: %s\n", argv[arg + 1]);
            return 2;
        }
    }
    std::FILE *out = std::fopen(argv[arg], "w");
    if (!out) {
        std::fprintf(stderr, "refresh_sampler: cannot write %s: %s\n", argv[arg], std::strerror(errno));
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "refresh_sampler: cannot open the display\n");
        return 1;
    }
    int present_opcode = 0, present_event = 0, present_error = 0;
    if (!XPresentQueryExtension(display, &present_opcode, &present_event, &present_error)) {
        std::fprintf(stderr, "refresh_sampler: the server has no Present extension\n");
        return 3;
    }
    if (!start_damage(display)) {
        std::fprintf(stderr, "refresh_sampler: the server has no Damage extension\n");
        return 3;
    }
    XSetErrorHandler(on_error);
    Window root = DefaultRootWindow(display);
    // The refreshes are counted on a window of our own, made before the
    // watch on root starts so it is not taken for the program's.
    Window clock = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XPresentSelectInput(display, clock, PresentCompleteNotifyMask);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);

    int width = 0, height = 0;
    std::vector<Window> candidates;
    // The serials of the draws on the target (the last rectangle of each),
    // in the order the server made them, and how many of them a read saw.
    std::vector<unsigned long> draws;
    uint32_t serial = 0;
    long lines = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);

    auto handle = [&](XEvent &event) {
        if (event.type == damage_event + XDamageNotify) {
            DamageSeen seen;
            std::memcpy(&seen, &event, sizeof seen);
            if (seen.drawable == target && !seen.more)
                draws.push_back(seen.serial);
        } else if (event.type == CreateNotify && !target) {
            // The title may come after the window is made, but before it
            // is mapped: it is looked at then.
            candidates.push_back(event.xcreatewindow.window);
            XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
        } else if (event.type == MapNotify && !target && event.xmap.event == event.xmap.window &&
                   std::find(candidates.begin(), candidates.end(), event.xmap.window) != candidates.end() &&
                   titled(display, event.xmap.window, title)) {
            target = event.xmap.window;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, target, &attributes)) {
                window_gone = true;
                return;
            }
            width = attributes.width;
            height = attributes.height;
            watch_draws(display, target);
            XPresentNotifyMSC(display, clock, ++serial, 0, 1, 0);
            XFlush(display);
        } else if (event.type == ConfigureNotify && event.xconfigure.window == target) {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
        } else if ((event.type == UnmapNotify && event.xunmap.window == target && target) ||
                   (event.type == DestroyNotify && event.xdestroywindow.window == target && target)) {
            window_gone = true;
        } else if (event.type == GenericEvent && event.xcookie.extension == present_opcode &&
                   XGetEventData(display, &event.xcookie)) {
            if (event.xcookie.evtype == PresentCompleteNotify) {
                auto *complete = static_cast<XPresentCompleteNotifyEvent *>(event.xcookie.data);
                uint64_t msc = complete->msc;
                // The next refresh is asked for first, so a slow read costs
                // that refresh's line at worst, not the chain.
                XPresentNotifyMSC(display, clock, ++serial, msc + 1, 0, 0);
                XFlush(display);
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
                unsigned long read_at = NextRequest(display);
                uint64_t hash = 0;
                if (read_strip(display, target, width, height, hash) && !window_gone) {
                    // Every draw the server made before the read came to us
                    // before its reply; any later one carries a later serial.
                    XEvent next;
                    while (XCheckIfEvent(display, &next, is_draw, nullptr)) {
                        DamageSeen seen;
                        std::memcpy(&seen, &next, sizeof seen);
                        if (seen.drawable == target && !seen.more)
                            draws.push_back(seen.serial);
                    }
                    long seen = std::count_if(draws.begin(), draws.end(),
                                              [&](unsigned long draw) { return draw < read_at; });
                    std::fprintf(out, "%llu %016llx %ld\n", static_cast<unsigned long long>(msc),
                                 static_cast<unsigned long long>(hash), seen);
                    std::fflush(out);
                    lines++;
                }
            }
            XFreeEventData(display, &event.xcookie);
        }
    };

    while (!window_gone) {
        while (XPending(display) && !window_gone) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        if (window_gone)
            break;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr, "refresh_sampler: the window did not go within %g s (%ld refreshes read)\n",
                         seconds, lines);
            return 1;
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, left.count() < 1000 ? static_cast<int>(left.count()) + 1 : 1000) < 0 &&
            errno != EINTR) {
            std::fprintf(stderr, "refresh_sampler: poll: %s\n", std::strerror(errno));
            return 1;
        }
    }
    std::fclose(out);
    XCloseDisplay(display);
    if (!target) {
        std::fprintf(stderr, "refresh_sampler: no window titled \"%s\" was mapped\n", title.c_str());
        return 1;
    }
    return 0;
}
