#pragma once

#include <functional>
#include <memory>

#include <X11/Xlib.h>

#include "lending_check.h"
#include "output.h"
#include "x11/connection.h"
#include "picture_fit.h"
#include "x11/frame_route.h"
#include "x11/screen_area.h"

class ImagePuts;
class RefreshPresent;
class ServerScale;

// How the window stands on the screen.
struct WindowMode {
    // Over a switched video mode: a borderless window of the whole
    // mode_width × mode_height screen that the window manager leaves alone,
    // the picture centred at its own size, the keyboard and pointer held, and
    // a key counted when it is released (its press may have started the run).
    bool over_switched_mode = false;
    int mode_width = 0, mode_height = 0;
    // Covering the screen at its size (the "fullscreen" option): put in full
    // screen by the window manager where one offers it, else a borderless
    // window over everything. The picture is fitted as in a resized window,
    // and the pointer is hidden over it.
    bool cover_screen = false;
    // The part of the root window it covers then: one monitor. Empty for
    // the whole screen.
    ScreenArea cover_area{};
};

// The console's pictures in a window on `display`. An ordinary window opens
// `scale` times the picture's size, can be resized, and fits the picture to
// whatever size it is given. A close request ends the process with status
// 0, after `before_exit` (which may not touch the window); a window
// destroyed by another program ends it with status 1 and a message.
class X11Window : public Output {
public:
    X11Window(DisplayConnection display, const char *title, int width, int height, const Format &format,
              int scale, const WindowMode &mode, std::function<void()> before_exit = {});
    ~X11Window() override;

    X11Window(const X11Window &) = delete;
    X11Window &operator=(const X11Window &) = delete;

    Frame acquire() override;
    void present(const Frame &frame) override;
    bool key(bool may_wait) override;
    // Where the server has Present, on its refreshes; never over a switched
    // mode, whose window is put as it always was.
    bool keep_pace(int frames_per_second) override;

private:
    void create(const char *title, int scale);
    void open_route(Visual *visual, int depth, const Format &format);
    void set_properties(const char *title);
    void handle_queued_events(bool act_on_close);
    void show_last_picture();
    void present_on_beat();
    void repaint();
    [[noreturn]] void end_by_close();
    [[noreturn]] void end_as_destroyed();

    DisplayConnection connection;
    Display *display;
    WindowMode mode;
    std::function<void()> before_exit;
    Window window = 0;
    Colormap colormap = 0; // where the window's visual is not the root's
    // Mapped at least once; until then frames are not sent (see map_wait_ms).
    bool on_screen = true;
    GC gc = nullptr;
    // Puts into the window: the picture the program scales or converts, or
    // where the window shows it at its own size, its frames as they are.
    std::unique_ptr<ImagePuts> image;
    // Where the frames live and who enlarges them (frame_route.h), chosen by
    // open_route(); a resize changes who enlarges.
    Route route;
    // Frames shown at the screen's refreshes, in a paced run where the
    // server can (x11/refresh_present.h); null otherwise.
    std::unique_ptr<RefreshPresent> refresh;
    Visual *visual = nullptr;
    int depth = 0;
    Format display_format; // the pixels of `visual`
    // The server's pixmap of the picture, where the route has one.
    std::unique_ptr<ServerScale> server_scale;
    // The frames' home where the route keeps them in plain memory.
    std::unique_ptr<PlainFrameMemory> plain_picture;
    int console_width, console_height;
    Format console_format;
    int screen_width = 0, screen_height = 0;
    int window_width = 0, window_height = 0;
    Placement placement;
    bool key_seen = false;
    bool close_requested = false;
    long last_check = -1; // coarse clock tick of the last look at the connection

    // The last presented frame, which the console leaves alone until it is
    // lent again, so a resized window can be redrawn from it.
    Frame shown;
    LendingCheck lending; // debug builds: only a lent frame comes back
};
