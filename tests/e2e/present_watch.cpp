// Writes down every Present completion of every top-level window made after
// it starts, so a script can see at which refresh each frame of another
// program reached the screen.   present_watch OUT [SECONDS]
// One line per PresentCompleteNotify, flushed as it comes:
//   WINDOW KIND MODE SERIAL MSC UST
// WINDOW in hex; KIND "pixmap" or "msc" (a NotifyMSC); MODE "copy", "flip",
// "skip" or "suboptimal"; UST in microseconds. Prints "watching" on stdout
// once any window made from then on will be seen. Ends with status 0 when a
// window that had a completion is destroyed; 1 when none was within SECONDS
// (120) or the display fails; 2 on a wrong command line; 3 where the server
// has no Present, so a script can skip.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>

namespace {

const char *kind_name(uint8_t kind)
{
    switch (kind) {
    case PresentCompleteKindPixmap:
        return "pixmap";
    case PresentCompleteKindNotifyMSC:
        return "msc";
    default:
        return "unknown";
    }
}

const char *mode_name(uint8_t mode)
{
    switch (mode) {
    case PresentCompleteModeCopy:
        return "copy";
    case PresentCompleteModeFlip:
        return "flip";
    case PresentCompleteModeSkip:
        return "skip";
    case PresentCompleteModeSuboptimalCopy:
        return "suboptimal";
    default:
        return "unknown";
    }
}

// A window can be destroyed between its CreateNotify and the selections
// made on it; that window is simply not watched. Any other error means the
// watch cannot be trusted.
int on_error(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadWindow)
        return 0;
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "present_watch: X error: %s (request %d.%d)\n", text, error->request_code,
                 error->minor_code);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: present_watch OUT [SECONDS]\n");
        return 2;
    }
    double seconds = 120;
    if (argc == 3) {
        char *end = nullptr;
        seconds = std::strtod(argv[2], &end);
        if (end == argv[2] || *end || !(seconds > 0)) {
            std::fprintf(stderr, "present_watch: not a number of seconds: %s\n", argv[2]);
            return 2;
        }
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "present_watch: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "present_watch: cannot open the display\n");
        return 1;
    }
    int present_opcode = 0, event_base = 0, error_base = 0;
    if (!XPresentQueryExtension(display, &present_opcode, &event_base, &error_base)) {
        std::fprintf(stderr, "present_watch: the server has no Present extension\n");
        return 3;
    }
    XSetErrorHandler(on_error);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);

    // Every window watched, and how many of its completions were seen.
    std::map<Window, long> watched;
    long completions = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                // Selected at once: the window's owner cannot present before
                // it has mapped the window, and the map comes after this.
                // A window manager reparents the window later; both
                // selections stay with the window.
                Window window = event.xcreatewindow.window;
                XPresentSelectInput(display, window, PresentCompleteNotifyMask);
                XSelectInput(display, window, StructureNotifyMask);
                XFlush(display);
                watched.emplace(window, 0);
            } else if (event.type == DestroyNotify) {
                // Heard twice while the window is root's child: once through
                // root and once through the window.
                auto found = watched.find(event.xdestroywindow.window);
                if (found == watched.end())
                    continue;
                if (found->second > 0) {
                    std::fclose(out);
                    XCloseDisplay(display);
                    return 0;
                }
                watched.erase(found);
            } else if (event.type == GenericEvent && event.xcookie.extension == present_opcode &&
                       XGetEventData(display, &event.xcookie)) {
                if (event.xcookie.evtype == PresentCompleteNotify) {
                    auto *complete = static_cast<XPresentCompleteNotifyEvent *>(event.xcookie.data);
                    std::fprintf(out, "0x%lx %s %s %u %llu %llu\n", complete->window, kind_name(complete->kind),
                                 mode_name(complete->mode), complete->serial_number,
                                 static_cast<unsigned long long>(complete->msc),
                                 static_cast<unsigned long long>(complete->ust));
                    std::fflush(out);
                    completions++;
                    auto found = watched.find(complete->window);
                    if (found != watched.end())
                        found->second++;
                }
                XFreeEventData(display, &event.xcookie);
            }
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr,
                         "present_watch: no window that presented was destroyed within %g s "
                         "(%ld completions seen)\n",
                         seconds, completions);
            return 1;
        }
        // In steps of a second, so a long limit cannot overflow poll's int.
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, left.count() < 1000 ? static_cast<int>(left.count()) + 1 : 1000) < 0 &&
            errno != EINTR) {
            std::fprintf(stderr, "present_watch: poll: %s\n", std::strerror(errno));
            return 1;
        }
    }
}
