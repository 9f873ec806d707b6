#include "x11/mode_guard.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the watcher is told to put back.
struct Armed {
    XF86VidModeModeInfo mode;
    int viewport_x, viewport_y;
};

// In the watcher: nothing of the parent's is needed but its end of the socket
// pair, and holding the parent's output open would keep whoever reads it waiting.
void detach_from_parent(int keep)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        std::signal(sig, SIG_IGN);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    long last = sysconf(_SC_OPEN_MAX);
    if (last < 0 || last > 65536)
        last = 65536;
    for (int fd = 3; fd < last; fd++)
        if (fd != keep)
            close(fd);
}

// Reads `size` bytes, through interruptions; false at the end of the stream.
bool read_all(int fd, void *data, size_t size)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Writes it all; a watcher that is gone costs no SIGPIPE.
bool write_all(int fd, const void *data, size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes this connection the one holder of the screen's video mode, unless
// another holds it: the server is grabbed so that two runs cannot both find
// it free.
bool hold_video_mode(Display *display, int screen)
{
    std::string name = "_DORBO3_VIDEO_MODE_S" + std::to_string(screen);
    Atom selection = XInternAtom(display, name.c_str(), False);
    Window holder = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    XGrabServer(display);
    bool free = XGetSelectionOwner(display, selection) == None;
    if (free)
        XSetSelectionOwner(display, selection, holder, CurrentTime);
    XUngrabServer(display);
    bool held = free && XGetSelectionOwner(display, selection) == holder;
    XSync(display, False);
    return held;
}

[[noreturn]] void watch(int parent, const std::string &display_name, int screen)
{
    detach_from_parent(parent);
    // Connected while the parent still is, which waits for that: a server
    // whose last client leaves resets, and could refuse a connection opened
    // only afterwards.
    Display *display = XOpenDisplay(display_name.c_str());
    char answer = !display ? 'n' : hold_video_mode(display, screen) ? 'r' : 't';
    if (!write_all(parent, &answer, 1) || answer != 'r')
        _exit(0);
    char message = 0;
    Armed armed;
    bool got = read_all(parent, &message, 1);
    if (!got || message != 'm' || !read_all(parent, &armed, sizeof armed))
        _exit(0); // ended or gave up before anything was switched
    got = read_all(parent, &message, 1);
    if (got && message == 'd')
        _exit(0);
    // The parent ended without giving the screen back.
    restore_mode(display, screen, armed.mode, armed.viewport_x, armed.viewport_y);
    XCloseDisplay(display);
    _exit(0);
}

} // namespace

void restore_mode(Display *display, int screen, const XF86VidModeModeInfo &mode, int viewport_x, int viewport_y)
{
    XF86VidModeModeInfo copy = mode;
    XF86VidModeSwitchToMode(display, screen, &copy);
    XF86VidModeSetViewPort(display, screen, viewport_x, viewport_y);
    XSync(display, False);
}

ModeGuard::ModeGuard(const std::string &display_name, int screen)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    pid_t pid = fork();
    if (pid == 0) {
        // Twice, with a session in between: the watcher is no child of ours and
        // in no process group of ours, so what ends our group leaves it be.
        close(ends[1]);
        setsid();
        pid_t watcher = fork();
        if (watcher != 0)
            _exit(watcher < 0 ? 1 : 0);
        watch(ends[0], display_name, screen);
    }
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        return;
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    to_watcher = ends[1];
    // The end of the stream: no watcher came (the second fork failed).
    char answer = 0;
    if (read_all(to_watcher, &answer, 1) && (answer == 'r' || answer == 't'))
        current = answer == 'r' ? watching : taken;
}

bool ModeGuard::arm(const XF86VidModeModeInfo &original, int viewport_x, int viewport_y)
{
    if (current != watching)
        return false;
    Armed armed{original, viewport_x, viewport_y};
    // The watcher has its own copy of nothing: a mode line's private data
    // stays here.
    armed.mode.privsize = 0;
    armed.mode.c_private = nullptr;
    char message = 'm';
    if (write_all(to_watcher, &message, 1) && write_all(to_watcher, &armed, sizeof armed))
        return true;
    current = no_watcher;
    return false;
}

ModeGuard::~ModeGuard()
{
    if (to_watcher < 0)
        return;
    char done = 'd';
    if (current == watching)
        (void)write_all(to_watcher, &done, 1);
    // Gone once its end closes: its hold on the screen's mode is let go by then.
    shutdown(to_watcher, SHUT_WR);
    char rest;
    while (read_all(to_watcher, &rest, 1)) {
    }
    close(to_watcher);
}
