#include "x11/fullscreen.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xxf86dga.h>
#include <X11/extensions/xf86vmode.h>

#include "platform/error.h"
#include "x11/mode_guard.h"
#include "x11/video_modes.h"
#include "x11/connection.h"
#include "x11/dga_screen.h"
#include "x11/window.h"

namespace {

class FullScreen : public Output {
public:
    FullScreen(DisplayConnection connection, int screen, const XF86VidModeModeInfo &original, int viewport_x,
               int viewport_y, std::unique_ptr<ModeGuard> guard);
    ~FullScreen() override;

    bool switch_to(XF86VidModeModeInfo &mode);
    void show_on(std::unique_ptr<Output> screen_output) { output = std::move(screen_output); }
    // Puts the original mode back; the output must not be used after it.
    void restore();

    Frame acquire() override { return output->acquire(); }
    void present(const Frame &frame) override { output->present(frame); }
    bool key(bool may_wait) override { return output->key(may_wait); }

private:
    void give_back();

    DisplayConnection connection;
    Display *display;
    int screen;
    XF86VidModeModeInfo original;
    int viewport_x, viewport_y;
    std::unique_ptr<ModeGuard> guard;
    std::unique_ptr<Output> output;
    bool switched = false;
};

FullScreen::FullScreen(DisplayConnection connection, int screen, const XF86VidModeModeInfo &original,
                       int viewport_x, int viewport_y, std::unique_ptr<ModeGuard> guard)
    : connection(std::move(connection)), display(this->connection.get()), screen(screen), original(original),
      viewport_x(viewport_x), viewport_y(viewport_y), guard(std::move(guard))
{
}

FullScreen::~FullScreen() { give_back(); }

void FullScreen::give_back()
{
    output.reset();
    restore();
}

void FullScreen::restore()
{
    if (switched) {
        restore_mode(display, screen, original, viewport_x, viewport_y);
        switched = false;
    }
    // The mode is back: the watching child can go.
    guard.reset();
}

bool FullScreen::switch_to(XF86VidModeModeInfo &mode)
{
    // Watched before switching, so no way out leaves the new mode behind;
    // unwatched, never switched.
    if (!guard || !guard->arm(original, viewport_x, viewport_y))
        return false;
    if (!XF86VidModeSwitchToMode(display, screen, &mode)) {
        guard.reset();
        return false;
    }
    switched = true;
    XF86VidModeSetViewPort(display, screen, 0, 0);
    XSync(display, False);
    return true;
}

// The mode in use, as a mode that can be switched back to.
XF86VidModeModeInfo current_mode(Display *display, int screen, XF86VidModeModeInfo **modes, int count)
{
    int dotclock = 0;
    XF86VidModeModeLine line;
    std::memset(&line, 0, sizeof line);
    if (XF86VidModeGetModeLine(display, screen, &dotclock, &line)) {
        if (line.privsize > 0 && line.c_private)
            XFree(line.c_private);
        for (int i = 0; i < count; i++) {
            const XF86VidModeModeInfo &mode = *modes[i];
            if (static_cast<int>(mode.dotclock) == dotclock && mode.hdisplay == line.hdisplay &&
                mode.vdisplay == line.vdisplay && mode.htotal == line.htotal && mode.vtotal == line.vtotal &&
                mode.flags == line.flags)
                return mode;
        }
    }
    // The server lists the mode in use first.
    XF86VidModeModeInfo mode = *modes[0];
    mode.privsize = 0;
    mode.c_private = nullptr;
    return mode;
}

bool has_extension(Display *display, const char *name)
{
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error);
}

} // namespace

std::unique_ptr<Output> open_fullscreen_output(const DisplayConnection &connection, const char *title, int width,
                                               int height, const Format &console_format, const Options &options)
{
    if (geteuid() != 0)
        return nullptr;
    Display *display = connection.get();
    int screen = DefaultScreen(display);

    int dga_event = 0, dga_error = 0, vm_event = 0, vm_error = 0;
    if (!has_extension(display, "XFree86-DGA") || !has_extension(display, "XFree86-VidModeExtension") ||
        !XDGAQueryExtension(display, &dga_event, &dga_error) ||
        !XF86VidModeQueryExtension(display, &vm_event, &vm_error))
        return nullptr;
    ScreenVisual shown = choose_screen_visual(display, screen);

    int count = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!XF86VidModeGetAllModeLines(display, screen, &count, &modes) || count <= 0)
        return nullptr;
    std::vector<ModeSize> sizes;
    for (int i = 0; i < count; i++)
        sizes.push_back({modes[i]->hdisplay, modes[i]->vdisplay});
    int chosen = choose_mode(sizes, width, height, options.dga_pedantic);
    if (chosen < 0) {
        XFree(modes);
        return nullptr; // no fitting mode: a window it is, on the same connection
    }
    // The screen's mode is held for this run before it is read as the one to
    // put back: another run's switched mode is never taken for the original.
    auto guard = std::make_unique<ModeGuard>(DisplayString(display), screen);
    if (guard->state() == ModeGuard::taken) {
        XFree(modes);
        throw Error(std::string("the video mode of display ") + DisplayString(display) +
                    " is switched by another full-screen run; start this one when that one ends");
    }
    XF86VidModeModeInfo original = current_mode(display, screen, modes, count);
    int viewport_x = 0, viewport_y = 0;
    XF86VidModeGetViewPort(display, screen, &viewport_x, &viewport_y);

    // Without a watcher (no process or descriptor left for it) the mode is not
    // switched: a window it is, as where the extensions are missing.
    auto fullscreen =
        std::make_unique<FullScreen>(connection, screen, original, viewport_x, viewport_y, std::move(guard));
    bool switched = fullscreen->switch_to(*modes[chosen]);
    int mode_width = modes[chosen]->hdisplay;
    int mode_height = modes[chosen]->vdisplay;
    XFree(modes);
    if (!switched)
        return nullptr;

    // Video memory holds pixels of the default visual only.
    std::unique_ptr<Output> output;
    if (shown.is_default)
        output = open_dga_screen(display, screen, width, height, mode_width, mode_height, shown.format);
    if (!output) {
        WindowMode mode{true, mode_width, mode_height};
        FullScreen *owner = fullscreen.get();
        // A close request ends the process from inside the window: the mode goes back first.
        output = std::make_unique<X11Window>(connection, title, width, height, console_format, 1, mode,
                                             [owner] { owner->restore(); });
    }
    fullscreen->show_on(std::move(output));
    return fullscreen;
}
