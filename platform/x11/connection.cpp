#include "x11/connection.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include "platform/error.h"
#include "x11/visual.h"

static_assert(visual_pseudo_color == PseudoColor && visual_true_color == TrueColor &&
                  visual_direct_color == DirectColor && visual_static_gray == StaticGray,
              "visual class codes follow X.h");

namespace {

[[noreturn]] void end_with(const char *message)
{
    std::fprintf(stderr, "error: %s\n", message);
    std::fflush(nullptr);
    _exit(1);
}

// The server went away: nothing of the display can be given back any more,
// and Xlib must not return from here.
int lost_display(Display *)
{
    end_with("lost the connection to the X display");
}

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
    std::string message =
        "the X server refused a request (" + request_name(display, *error) + "): " + reason;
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

} // namespace

DisplayConnection open_display()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw Error("Cannot open X display");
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

void end_as_window_destroyed()
{
    end_with("the window was destroyed by another program");
}

Format default_visual_format(Display *display, int screen)
{
    Visual *visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    VisualDescription description;
    description.visual_class = visual->c_class;
    description.depth = depth;
    description.bits_per_pixel = bits_per_pixel_for(display, depth);
    description.red_mask = static_cast<uint32_t>(visual->red_mask);
    description.green_mask = static_cast<uint32_t>(visual->green_mask);
    description.blue_mask = static_cast<uint32_t>(visual->blue_mask);
    std::string why;
    Format format = display_format_for(description, why);
    if (format.bits() == 0)
        throw Error(why);
    return format;
}

void set_utf8_title(Display *display, Window window, const char *title)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const char *property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, window, XInternAtom(display, property, False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(title), static_cast<int>(std::strlen(title)));
}

void wait_until_mapped(Display *display, Window window)
{
    XEvent event;
    XIfEvent(display, &event,
             [](Display *, XEvent *event, XPointer window) {
                 Window wanted = *reinterpret_cast<Window *>(window);
                 return static_cast<Bool>((event->type == MapNotify && event->xmap.window == wanted) ||
                                          (event->type == DestroyNotify &&
                                           event->xdestroywindow.window == wanted));
             },
             reinterpret_cast<XPointer>(&window));
    if (event.type == DestroyNotify)
        end_as_window_destroyed();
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
