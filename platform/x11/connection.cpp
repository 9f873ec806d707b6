#include "x11/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include "platform/error.h"
#include "run_end.h"
#include "x11/visual.h"

static_assert(visual_pseudo_color == PseudoColor && visual_true_color == TrueColor &&
                  visual_direct_color == DirectColor && visual_static_gray == StaticGray,
              "visual class codes follow X.h");

namespace {

[[noreturn]] void end_with(const char *message) { end_run(1, message); }

// The server went away: nothing of the display can be given back any more,
// and Xlib must not return from here.
int lost_display(Display *) { end_with("lost the connection to the X display"); }

Window named_window = 0;
XID named_window_picture = 0;

// The extensions whose requests the program sends, by major opcode, so an
// error can name its request without asking the server (which an error
// handler must not do).
struct ExtensionName {
    int opcode;
    const char *name;
};
ExtensionName extension_names[] = {{0, "MIT-SHM"}, {0, "XFree86-VidModeExtension"}, {0, "XFree86-DGA"}};

std::string request_name(Display *display, const XErrorEvent &error)
{
    std::string key = std::to_string(error.request_code);
    if (error.request_code >= 128) {
        key = "";
        for (const ExtensionName &extension : extension_names)
            if (extension.opcode == error.request_code)
                key = std::string(extension.name) + "." + std::to_string(error.minor_code);
        if (key.empty())
            return "request " + std::to_string(error.request_code) + "." + std::to_string(error.minor_code);
    }
    char name[128] = "";
    XGetErrorDatabaseText(display, "XRequest", key.c_str(), "", name, sizeof name);
    return name[0] ? name : "request " + key;
}

// Any error the server reports ends the run: nothing the program sends is
// meant to fail, and a failed put would never be reported done. Xlib must
// not return from here either: what waits for that put would wait forever.
int refused_request(Display *display, XErrorEvent *error)
{
    if (named_window != 0 && error->resourceid == named_window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        end_as_window_destroyed();
    // A picture of the window goes with it, before the program hears of that.
    if (named_window_picture != 0 && error->resourceid == named_window_picture)
        end_as_window_destroyed();
    char reason[256] = "";
    XGetErrorText(display, error->error_code, reason, sizeof reason);
    std::string message = "the X server refused a request (" + request_name(display, *error) + "): " + reason;
    end_with(message.c_str());
}

// Set instead of ending the process while failed_quietly() runs.
bool quiet_failure = false;

int note_quietly(Display *, XErrorEvent *)
{
    quiet_failure = true;
    return 0;
}

int bits_per_pixel_for(Display *display, int depth)
{
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; i++)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

// What XOpenDisplay wrote to standard error: a server that refuses the
// connection (a wrong or missing authority cookie, no room for another
// client) has its reason written there by the library, on lines of its own.
// Anything written by a connection that succeeds is passed on unchanged.
struct OpenedDisplay {
    Display *display = nullptr;
    std::string said;
};

// Points standard error at a new pipe: its read end, and in `saved` where
// standard error went; -1 when that cannot be done (no descriptors left, or
// standard error closed, where the pipe could take its place).
int divert_stderr(int &saved)
{
    int ends[2];
    saved = -1;
    if (fcntl(2, F_GETFD) < 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    if (ends[0] > 2 && ends[1] > 2) {
        std::fflush(stderr);
        saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved >= 0 && dup2(ends[1], 2) == 2) {
            close(ends[1]);
            return ends[0];
        }
        if (saved >= 0)
            close(saved);
        saved = -1;
    }
    close(ends[0]);
    close(ends[1]);
    return -1;
}

OpenedDisplay open_capturing_stderr()
{
    OpenedDisplay opened;
    int saved = -1;
    int said = divert_stderr(saved);
    opened.display = XOpenDisplay(nullptr);
    if (said < 0)
        return opened;
    dup2(saved, 2);
    close(saved);
    char buffer[512];
    ssize_t got;
    while ((got = read(said, buffer, sizeof buffer)) > 0)
        opened.said.append(buffer, static_cast<size_t>(got));
    close(said);
    return opened;
}

// The library's lines as one clause: control characters and line breaks
// would break the one-line message.
std::string one_line(const std::string &text)
{
    std::string line;
    bool gap = false;
    for (unsigned char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            gap = !line.empty();
            continue;
        }
        if (gap)
            line += ' ';
        gap = false;
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            line += escaped;
        } else {
            line += static_cast<char>(c);
        }
        if (line.size() > 300)
            break;
    }
    return line;
}

} // namespace

DisplayConnection open_display()
{
    OpenedDisplay opened = open_capturing_stderr();
    Display *display = opened.display;
    if (display && !opened.said.empty())
        (void)!write(2, opened.said.data(), opened.said.size());
    if (!display) {
        std::string reason = one_line(opened.said);
        if (reason.empty())
            throw Error("Cannot open X display");
        const char *name = XDisplayName(nullptr);
        throw Error(std::string("Cannot open X display ") + name + ": the server refused the connection (" +
                    reason + ")");
    }
    XSetIOErrorHandler(lost_display);
    XSetErrorHandler(refused_request);
    for (ExtensionName &extension : extension_names) {
        int event = 0, error = 0;
        if (!XQueryExtension(display, extension.name, &extension.opcode, &event, &error))
            extension.opcode = 0;
    }
    // A write to a server that has gone away must come back as an error that
    // Xlib hands to lost_display(), not kill the process without a word.
    struct sigaction pipe_action;
    if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);
    return DisplayConnection(display, XCloseDisplay);
}

bool failed_quietly(Display *display, const std::function<void()> &requests)
{
    // Errors of what was sent before are not this caller's to hide.
    XSync(display, False);
    quiet_failure = false;
    XErrorHandler previous = XSetErrorHandler(note_quietly);
    requests();
    XSync(display, False);
    XSetErrorHandler(previous);
    return quiet_failure;
}

void name_window_in_errors(Window window) { named_window = window; }

void name_window_picture_in_errors(XID picture) { named_window_picture = picture; }

void end_as_window_destroyed() { end_with("the window was destroyed by another program"); }

ScreenVisual choose_screen_visual(Display *display, int screen)
{
    XVisualInfo wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.screen = screen;
    int count = 0;
    XVisualInfo *infos = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    std::unique_ptr<XVisualInfo, int (*)(void *)> owned(infos, XFree);
    Visual *default_visual = DefaultVisual(display, screen);
    std::vector<VisualDescription> descriptions;
    int default_index = -1;
    for (int i = 0; i < count; i++) {
        VisualDescription description;
        description.visual_class = infos[i].c_class;
        description.depth = infos[i].depth;
        description.bits_per_pixel = bits_per_pixel_for(display, infos[i].depth);
        description.red_mask = static_cast<uint32_t>(infos[i].red_mask);
        description.green_mask = static_cast<uint32_t>(infos[i].green_mask);
        description.blue_mask = static_cast<uint32_t>(infos[i].blue_mask);
        if (infos[i].visual == default_visual)
            default_index = static_cast<int>(descriptions.size());
        descriptions.push_back(description);
    }
    if (default_index < 0) {
        // Not listed (never seen): the default alone, as the screen describes it.
        VisualDescription description;
        description.visual_class = default_visual->c_class;
        description.depth = DefaultDepth(display, screen);
        description.bits_per_pixel = bits_per_pixel_for(display, description.depth);
        description.red_mask = static_cast<uint32_t>(default_visual->red_mask);
        description.green_mask = static_cast<uint32_t>(default_visual->green_mask);
        description.blue_mask = static_cast<uint32_t>(default_visual->blue_mask);
        descriptions.assign(1, description);
        default_index = 0;
        count = 0;
    }
    std::string why;
    int chosen = choose_visual(descriptions, default_index, why);
    if (chosen < 0)
        throw Error(why);
    ScreenVisual shown;
    shown.is_default = count == 0 || infos[chosen].visual == default_visual;
    shown.visual = count == 0 ? default_visual : infos[chosen].visual;
    shown.depth = descriptions[static_cast<size_t>(chosen)].depth;
    shown.format = display_format_for(descriptions[static_cast<size_t>(chosen)], why);
    return shown;
}

void set_utf8_title(Display *display, Window window, const char *title)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const char *property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, window, XInternAtom(display, property, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(title), static_cast<int>(std::strlen(title)));
}

bool wait_until_mapped(Display *display, Window window, int timeout_ms)
{
    auto mapped_or_destroyed = [](Display *, XEvent *event, XPointer window) {
        Window wanted = *reinterpret_cast<Window *>(window);
        return static_cast<Bool>((event->type == MapNotify && event->xmap.window == wanted) ||
                                 (event->type == DestroyNotify && event->xdestroywindow.window == wanted));
    };
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        XEvent event;
        if (XCheckIfEvent(display, &event, mapped_or_destroyed, reinterpret_cast<XPointer>(&window))) {
            if (event.type == DestroyNotify)
                end_as_window_destroyed();
            return true;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long waited = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (waited >= timeout_ms)
            return false;
        // Other events stay queued for the window to handle later.
        events_arrived(display, static_cast<int>(timeout_ms - waited));
    }
}

bool is_close_request(Display *display, const XEvent &event)
{
    return event.type == ClientMessage && event.xclient.format == 32 &&
           event.xclient.message_type == XInternAtom(display, "WM_PROTOCOLS", True) &&
           static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(display, "WM_DELETE_WINDOW", True);
}

bool events_arrived(Display *display, int timeout_ms)
{
    if (timeout_ms > 0)
        XFlush(display);
    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    if (poll(&watch, 1, timeout_ms) <= 0)
        return false;
    // Reads what is there; a closed connection ends in lost_display().
    return XEventsQueued(display, QueuedAfterReading) > 0;
}
