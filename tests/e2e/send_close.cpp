// Asks a window to close the way a window manager does: a WM_PROTOCOLS
// ClientMessage carrying WM_DELETE_WINDOW.   send_close WINDOW-ID
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: send_close WINDOW-ID\n");
        return 2;
    }
    // Base 0 reads decimal as well as 0x-prefixed hex, so 26 and 0x1a name the same window; text
    // that is not a number gives 0.
    Window window = std::strtoul(argv[1], nullptr, 0);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "send_close: cannot open the display\n");
        return 1;
    }
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Waits until the server has handled the request, so an error for a bad window ID arrives
    // before the program can return 0.
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
