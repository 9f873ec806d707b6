#include "x11/mode_guard.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child: nothing of the parent's is needed but its end of the socket
// pair, and holding the parent's output open would keep whoever reads it waiting.
void detach_from_parent(int keep)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP})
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

// Reads one byte, through interruptions; false at the end of the stream.
bool read_byte(int fd, char &byte)
{
    ssize_t got;
    do
        got = read(fd, &byte, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

void write_byte(int fd, char byte)
{
    ssize_t written;
    do
        written = write(fd, &byte, 1);
    while (written < 0 && errno == EINTR);
}

[[noreturn]] void watch(int parent, const std::string &display_name, int screen,
                        XF86VidModeModeInfo original, int viewport_x, int viewport_y)
{
    detach_from_parent(parent);
    // Connected while the parent still is, which waits for that: a server
    // whose last client leaves resets, and could refuse a connection opened
    // only afterwards.
    Display *display = XOpenDisplay(display_name.c_str());
    write_byte(parent, 'r');
    char done = 0;
    bool got = read_byte(parent, done);
    if (got && done == 'd')
        _exit(0);
    // The parent ended without giving the screen back.
    if (display) {
        restore_mode(display, screen, original, viewport_x, viewport_y);
        XCloseDisplay(display);
    }
    _exit(0);
}

} // namespace

void restore_mode(Display *display, int screen, const XF86VidModeModeInfo &mode, int viewport_x,
                  int viewport_y)
{
    XF86VidModeModeInfo copy = mode;
    XF86VidModeSwitchToMode(display, screen, &copy);
    XF86VidModeSetViewPort(display, screen, viewport_x, viewport_y);
    XSync(display, False);
}

ModeGuard::ModeGuard(const std::string &display_name, int screen, const XF86VidModeModeInfo &original,
                     int viewport_x, int viewport_y)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[1]);
        watch(ends[0], display_name, screen, original, viewport_x, viewport_y);
    }
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        return;
    }
    child = pid;
    to_child = ends[1];
    char ready = 0;
    (void)read_byte(to_child, ready);
}

ModeGuard::~ModeGuard()
{
    if (child < 0)
        return;
    write_byte(to_child, 'd');
    close(to_child);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}
