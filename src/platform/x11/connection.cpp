/*
 * Holds the Xlib steps for connecting, choosing a pixel format, naming a window, waiting for it to
 * appear and recognising a close request. open_display() comes first: it yields the Display the
 * others take, and sets the process-wide handling of a lost server. The caller owns that Display,
 * except that default_visual_format_or_close() closes it on failure.
 */
#include "x11/connection.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/error.h"
#include "x11/visual.h"

static_assert(visual_pseudo_color == PseudoColor && visual_true_color == TrueColor &&
                  visual_direct_color == DirectColor && visual_static_gray == StaticGray,
              "visual class codes follow X.h");

namespace {

// The server went away: nothing of the display can be given back any more,
// and Xlib must not return from here.
int lost_display(Display *)
{
    std::fputs("error: lost the connection to the X display\n", stderr);
    std::fflush(stderr);
    // _exit() runs no destructors or exit handlers, which might call Xlib on the dead connection.
    _exit(1);
}

int bits_per_pixel_for(Display *display, int depth)
{
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(display, &count);
    // Stays 0 when the server lists no format for the depth. Depth and storage differ: pixels of
    // depth 24 are often stored in 32 bits.
    int bits = 0;
    for (int i = 0; i < count; i++)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

} // namespace

Display *open_display()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw Error("Cannot open X display");
    XSetIOErrorHandler(lost_display);
    // A write to a server that has gone away must come back as an error that
    // Xlib hands to lost_display(), not kill the process without a word.
    struct sigaction pipe_action;
    // Only the default action is replaced; a handler the program installed itself stays.
    if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);
    return display;
}

Format default_visual_format_or_close(Display *display, int screen)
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
    // A format of 0 bits means failure, with the reason in why. After the throw the caller must
    // not use or close the display again.
    if (format.bits() == 0) {
        XCloseDisplay(display);
        throw Error(why);
    }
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
    // XIfEvent() blocks until an event matches and leaves the others queued, so early key presses
    // are kept. The window needs StructureNotifyMask selected before it is mapped, or no MapNotify
    // arrives.
    XIfEvent(display, &event,
             [](Display *, XEvent *event, XPointer window) {
                 return static_cast<Bool>(event->type == MapNotify &&
                                          event->xmap.window == *reinterpret_cast<Window *>(window));
             },
             reinterpret_cast<XPointer>(&window));
}

bool is_close_request(Display *display, const XEvent &event)
{
    // True looks the atoms up without creating them.
    return event.type == ClientMessage && event.xclient.format == 32 &&
           event.xclient.message_type == XInternAtom(display, "WM_PROTOCOLS", True) &&
           static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(display, "WM_DELETE_WINDOW", True);
}
