/*
 * Runs the picture full screen by switching the X server's video mode, and puts the old mode back
 * at the end. open_fullscreen_output chooses a mode, has a FullScreen switch to it, then hands
 * that object a ScreenOutput: video memory mapped through DGA where that works, otherwise a
 * borderless window that grabs the keyboard. FullScreen passes pictures to this output and
 * collects key and close flags from it without blocking. The order matters: the guard starts
 * before the switch and the output opens after it; on the way out the output goes first, then the
 * mode, then the guard.
 */
#include "x11_fullscreen.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xxf86dga.h>
#include <X11/extensions/xf86vmode.h>

#include "convert.h"
#include "error.h"
#include "mode_guard.h"
#include "video_modes.h"
#include "x11_image.h"
#include "x11_visual.h"

namespace {

// Xlib calls this when the connection breaks. It must not return, and it must not make further
// Xlib calls on the dead connection.
int lost_display(Display *)
{
    // The server is gone, and with it the mode it had switched to.
    std::fputs("error: lost the connection to the X display\n", stderr);
    std::fflush(stderr);
    // _exit() runs no destructors or atexit handlers, which could otherwise try to talk to the
    // lost server.
    _exit(1);
}

// Describes the default visual and lets display_format_for() turn that into a Format. The caller
// below takes a result whose bits() is 0 as a screen it cannot draw to.
Format display_format(Display *display, int screen, std::string &why)
{
    Visual *visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    VisualDescription description;
    description.visual_class = visual->c_class;
    description.depth = depth;
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(display, &count);
    // Depth alone does not give the size of a pixel in memory: depth 24 is commonly stored in 32
    // bits. The server's pixmap formats tell which size goes with this depth.
    for (int i = 0; i < count; i++)
        if (formats[i].depth == depth)
            description.bits_per_pixel = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    description.red_mask = static_cast<uint32_t>(visual->red_mask);
    description.green_mask = static_cast<uint32_t>(visual->green_mask);
    description.blue_mask = static_cast<uint32_t>(visual->blue_mask);
    return display_format_for(description, why);
}

// Where the picture goes once the mode is switched.
class ScreenOutput {
public:
    // FullScreen destroys its output through this base class, so the destructor has to be virtual
    // for the screen to be released.
    virtual ~ScreenOutput() = default;
    virtual void show(const void *pixels, int width, int height, int pitch, const Format &format) = 0;
    // Takes the events that have arrived and tells what they asked for.
    virtual void poll(bool &key_released, bool &close_requested) = 0;
};

// DGA's own view of video memory, where the server can map it.
class DirectScreen : public ScreenOutput {
public:
    static std::unique_ptr<ScreenOutput> open(Display *display, int screen, int width, int height,
                                        int mode_width, int mode_height, const Format &format);
    ~DirectScreen() override;
    void show(const void *pixels, int width, int height, int pitch, const Format &format) override;
    void poll(bool &key_released, bool &close_requested) override;

private:
    // Borrowed from FullScreen, which closes it after this object is gone.
    Display *display = nullptr;
    int screen = 0;
    // Allocated by XDGASetMode(); the destructor leaves the DGA mode first and then frees it.
    XDGADevice *device = nullptr;
    Format format;
    int event_base = 0;
    // Top left corner of the centred picture, in pixels of the switched mode.
    int x = 0, y = 0;
};

// Returns null if DGA cannot be used, after undoing whatever had been set up, so that the caller
// can open a WindowScreen on the same connection instead.
std::unique_ptr<ScreenOutput> DirectScreen::open(Display *display, int screen, int width, int height,
                                           int mode_width, int mode_height, const Format &format)
{
    // Opening the framebuffer only asks; on servers that cannot map video
    // memory (no /dev/mem) it says no and nothing else happens.
    if (!XDGAOpenFramebuffer(display, screen))
        return nullptr;
    int count = 0;
    XDGAMode *modes = XDGAQueryModes(display, screen, &count);
    // 0 means no match yet. The first DGA mode with the same visible size, pixel size and colour
    // masks as the current screen, and without the XDGAPixmap flag, ends the search.
    int number = 0;
    for (int i = 0; i < count && !number; i++)
        if (modes[i].viewportWidth == mode_width && modes[i].viewportHeight == mode_height &&
            modes[i].bitsPerPixel == format.bits() && static_cast<uint32_t>(modes[i].redMask) == format.r() &&
            static_cast<uint32_t>(modes[i].greenMask) == format.g() &&
            static_cast<uint32_t>(modes[i].blueMask) == format.b() && (modes[i].flags & XDGAPixmap) == 0)
            number = modes[i].num;
    if (modes)
        XFree(modes);
    XDGADevice *device = number ? XDGASetMode(display, screen, number) : nullptr;
    if (!device || !device->data) {
        // The mode may have been set without giving a pointer to video memory. It must then be
        // left again before the framebuffer is closed.
        if (device) {
            XDGASetMode(display, screen, 0);
            XFree(device);
        }
        XDGACloseFramebuffer(display, screen);
        return nullptr;
    }
    auto direct = std::unique_ptr<DirectScreen>(new DirectScreen);
    direct->display = display;
    direct->screen = screen;
    direct->device = device;
    direct->format = format;
    int error_base = 0;
    XDGAQueryExtension(display, &direct->event_base, &error_base);
    // A 320x200 picture in a 640x480 mode gets x = (640 - 320) / 2 = 160 and y = (480 - 200) / 2 =
    // 140.
    direct->x = (mode_width - width) / 2;
    direct->y = (mode_height - height) / 2;
    // Puts the visible part at the start of video memory, so that offsets counted from
    // device->data are also positions on the screen.
    XDGASetViewport(display, screen, 0, 0, XDGAFlipRetrace);
    XDGASelectInput(display, screen, KeyPressMask | KeyReleaseMask);
    // The border stays black.
    for (int row = 0; row < device->mode.imageHeight; row++)
        std::memset(device->data + static_cast<size_t>(row) * device->mode.bytesPerScanline, 0,
                    static_cast<size_t>(device->mode.bytesPerScanline));
    return direct;
}

DirectScreen::~DirectScreen()
{
    // Mode 0 ends direct access. The closing XSync() makes sure the server has done all this
    // before FullScreen restores the video mode.
    XDGASetMode(display, screen, 0);
    XFree(device);
    XDGACloseFramebuffer(display, screen);
    XSync(display, False);
}

void DirectScreen::show(const void *pixels, int width, int height, int pitch, const Format &source)
{
    // Rows are bytesPerScanline apart, which can be more than the visible width needs. With x =
    // 160, y = 140, 32 bits per pixel and 2560 bytes per row, the picture starts at byte 140 *
    // 2560 + 160 * 4 = 359040.
    unsigned char *target = device->data + static_cast<size_t>(y) * device->mode.bytesPerScanline +
                   static_cast<size_t>(x) * (device->mode.bitsPerPixel / 8);
    // Source and target have the same size, so the picture must fit into the mode from (x, y) on.
    convert_picture(pixels, width, height, pitch, source, Palette(), target, width, height,
                    device->mode.bytesPerScanline, format);
    XDGASync(display, screen);
}

// There is no window here for a close message to be sent to, so the second flag is left alone.
void DirectScreen::poll(bool &key_released, bool &)
{
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // DGA reports keys as extension events, numbered as the core event type plus the
        // extension's event base.
        if (event.type == event_base + KeyRelease)
            key_released = true;
    }
}

// A borderless window over the whole switched screen, fed like any window.
class WindowScreen : public ScreenOutput {
public:
    WindowScreen(Display *display, int screen, const char *title, int width, int height,
                 int mode_width, int mode_height, const Format &format);
    ~WindowScreen() override;
    void show(const void *pixels, int width, int height, int pitch, const Format &format) override;
    void poll(bool &key_released, bool &close_requested) override;

private:
    Display *display;
    Window window = 0;
    GC gc = nullptr;
    std::unique_ptr<X11Image> image;
    Atom wm_protocols = 0, wm_delete_window = 0;
    int x, y;
};

WindowScreen::WindowScreen(Display *display, int screen, const char *title, int width, int height,
                           int mode_width, int mode_height, const Format &format)
    : display(display), x((mode_width - width) / 2), y((mode_height - height) / 2)
{
    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.background_pixel = BlackPixel(display, screen);
    // The window manager leaves such a window alone: it adds no frame and does not move it, but it
    // does not give it the focus either, hence the explicit focus below.
    attributes.override_redirect = True;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask;
    window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(mode_width),
                           static_cast<unsigned>(mode_height), 0, DefaultDepth(display, screen), InputOutput,
                           DefaultVisual(display, screen),
                           CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
    XStoreName(display, window, title);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title), static_cast<int>(std::strlen(title)));
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &wm_delete_window, 1);
    gc = XCreateGC(display, window, 0, nullptr);
    XSetGraphicsExposures(display, gc, False);
    image = std::make_unique<X11Image>(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                       format);

    XMapRaised(display, window);
    XEvent event;
    // Waits for our own MapNotify, which StructureNotifyMask asks for. Grabbing or focusing a
    // window that is not viewable fails, and pictures put into it would be lost. Other events stay
    // queued for poll().
    XIfEvent(display, &event,
             [](Display *, XEvent *event, XPointer window) {
                 return static_cast<Bool>(event->type == MapNotify &&
                                          event->xmap.window == *reinterpret_cast<Window *>(window));
             },
             reinterpret_cast<XPointer>(&window));
    // Keys come to us wherever the pointer is; the pointer stays inside, so
    // the viewport does not pan across a larger virtual screen.
    XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    // The event mask is 0 because no pointer events are wanted; the grab serves to confine the
    // pointer to the window.
    XGrabPointer(display, window, True, 0, GrabModeAsync, GrabModeAsync, window, None, CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

WindowScreen::~WindowScreen()
{
    // The image was made with this display and is drawn through this window, so it goes before
    // both.
    image.reset();
    XUngrabPointer(display, CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
}

void WindowScreen::show(const void *pixels, int width, int height, int pitch, const Format &format)
{
    image->show(window, gc, pixels, width, height, pitch, format, x, y, width, height);
}

void WindowScreen::poll(bool &key_released, bool &close_requested)
{
    // Takes just what Xlib has already queued, so XNextEvent() never has to wait here.
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyRelease:
            key_released = true;
            break;
        case Expose:
            // Exposures come in series, and count tells how many are still to follow. Repainting
            // at 0 redraws once per series.
            if (event.xexpose.count == 0)
                image->repaint(window, gc);
            break;
        case ClientMessage:
            if (event.xclient.message_type == wm_protocols && event.xclient.format == 32 &&
                static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window)
                close_requested = true;
            break;
        default:
            break;
        }
    }
}

// Owns the connection, the switched mode and the output. switch_to() has to succeed and show_on()
// has to be called before present() or key(), which use the output without checking it.
class FullScreen : public Output {
public:
    FullScreen(Display *display, int screen, const XF86VidModeModeInfo &original, int viewport_x,
               int viewport_y);
    ~FullScreen() override;

    bool switch_to(XF86VidModeModeInfo &mode);
    void show_on(std::unique_ptr<ScreenOutput> screen_output) { output = std::move(screen_output); }

    void present(const void *pixels, int width, int height, int pitch, const Format &format) override;
    bool key() override;

private:
    [[noreturn]] void end_by_close();
    void give_back();

    Display *display;
    int screen;
    // What give_back() restores, together with the viewport; both are read before the switch.
    XF86VidModeModeInfo original;
    int viewport_x, viewport_y;
    std::unique_ptr<ModeGuard> guard;
    std::unique_ptr<ScreenOutput> output;
    // Set once the server has accepted the new mode, so that give_back() does not restore a mode
    // that was never changed.
    bool switched = false;
    // Stays true once set: key() reports whether a key has been released at any time so far.
    bool key_released = false;
    bool close_requested = false;
};

FullScreen::FullScreen(Display *display, int screen, const XF86VidModeModeInfo &original, int viewport_x,
                       int viewport_y)
    : display(display), screen(screen), original(original), viewport_x(viewport_x), viewport_y(viewport_y)
{
}

FullScreen::~FullScreen()
{
    give_back();
    XCloseDisplay(display);
}

// Used by the destructor and by end_by_close(). It does nothing if there is nothing to give back,
// so it can also follow a failed switch.
void FullScreen::give_back()
{
    output.reset();
    if (switched) {
        restore_mode(display, screen, original, viewport_x, viewport_y);
        switched = false;
    }
    // The mode is back: the watching child can go.
    guard.reset();
}

bool FullScreen::switch_to(XF86VidModeModeInfo &mode)
{
    // Watch before switching, so no way out leaves the new mode behind.
    guard = std::make_unique<ModeGuard>(DisplayString(display), screen, original, viewport_x, viewport_y);
    if (!XF86VidModeSwitchToMode(display, screen, &mode)) {
        guard.reset();
        return false;
    }
    switched = true;
    // Shows the top left corner of the virtual screen, where WindowScreen places its window.
    XF86VidModeSetViewPort(display, screen, 0, 0);
    XSync(display, False);
    return true;
}

void FullScreen::end_by_close()
{
    // _exit() skips the destructor, so the mode has to be restored and the stdio buffers flushed
    // by hand.
    give_back();
    std::fflush(nullptr);
    _exit(0);
}

void FullScreen::present(const void *pixels, int width, int height, int pitch, const Format &format)
{
    // Catches a close request that key() collected since the last picture; the check at the end
    // catches one that arrived with this picture.
    if (close_requested)
        end_by_close();
    output->show(pixels, width, height, pitch, format);
    output->poll(key_released, close_requested);
    if (close_requested)
        end_by_close();
}

bool FullScreen::key()
{
    if (key_released)
        return true;
    // With an empty queue, a poll with timeout 0 tells whether the socket has data, so a call
    // without news returns at once instead of waiting.
    if (XQLength(display) == 0) {
        pollfd watch{ConnectionNumber(display), POLLIN, 0};
        if (::poll(&watch, 1, 0) <= 0)
            return false;
        if (XEventsQueued(display, QueuedAfterReading) == 0)
            return false;
    }
    // A close request is acted on by the next present(), as in a window.
    output->poll(key_released, close_requested);
    // The events just taken may have been of other kinds, so the answer comes from the flag.
    return key_released;
}

// The mode in use, as a mode that can be switched back to.
XF86VidModeModeInfo current_mode(Display *display, int screen, XF86VidModeModeInfo **modes, int count)
{
    int dotclock = 0;
    XF86VidModeModeLine line;
    std::memset(&line, 0, sizeof line);
    if (XF86VidModeGetModeLine(display, screen, &dotclock, &line)) {
        // Xlib allocates the private part of a mode line; the comparison does not need it.
        if (line.privsize > 0 && line.c_private)
            XFree(line.c_private);
        for (int i = 0; i < count; i++) {
            const XF86VidModeModeInfo &mode = *modes[i];
            // Size alone is not enough, as modes of one size can differ in refresh rate: 640x480
            // at 25175 kHz with totals 800x525 gives about 60 Hz, at 31500 kHz with 840x500 it
            // gives 75 Hz.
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

// Null means that full screen is not to be had here and the caller should open a window. An
// exception is kept for a display that cannot be opened, where a window would fail too.
std::unique_ptr<Output> open_fullscreen_output(const char *title, int width, int height,
                                               const Options &options)
{
    if (geteuid() != 0)
        return nullptr;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        throw Error("Cannot open X display");
    // The handler holds for the whole process, so it also covers a connection opened later for a
    // window.
    XSetIOErrorHandler(lost_display);
    int screen = DefaultScreen(display);

    int dga_event = 0, dga_error = 0, vm_event = 0, vm_error = 0;
    std::string why;
    Format format = display_format(display, screen, why);
    if (!has_extension(display, "XFree86-DGA") || !has_extension(display, "XFree86-VidModeExtension") ||
        !XDGAQueryExtension(display, &dga_event, &dga_error) ||
        !XF86VidModeQueryExtension(display, &vm_event, &vm_error) || format.bits() == 0) {
        XCloseDisplay(display);
        return nullptr;
    }

    int count = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!XF86VidModeGetAllModeLines(display, screen, &count, &modes) || count <= 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    // Same order as modes, so the index from choose_mode() fits both; a negative index means no
    // mode was chosen.
    std::vector<ModeSize> sizes;
    for (int i = 0; i < count; i++)
        sizes.push_back({modes[i]->hdisplay, modes[i]->vdisplay});
    int chosen = choose_mode(sizes, width, height, options.dga_pedantic);
    XF86VidModeModeInfo original = current_mode(display, screen, modes, count);
    int viewport_x = 0, viewport_y = 0;
    XF86VidModeGetViewPort(display, screen, &viewport_x, &viewport_y);

    // From here on the connection belongs to this object and is closed with it; the returns above
    // had to close it themselves.
    auto fullscreen = std::make_unique<FullScreen>(display, screen, original, viewport_x, viewport_y);
    bool switched = chosen >= 0 && fullscreen->switch_to(*modes[chosen]);
    // Copied now because the mode list is freed before the sizes are used.
    int mode_width = chosen >= 0 ? modes[chosen]->hdisplay : 0;
    int mode_height = chosen >= 0 ? modes[chosen]->vdisplay : 0;
    XFree(modes);
    if (!switched)
        return nullptr;   // no fitting mode: a window it is (the display closes with `fullscreen`)

    // Opened after the switch, because both kinds of output are laid out for the new mode's size.
    std::unique_ptr<ScreenOutput> output =
        DirectScreen::open(display, screen, width, height, mode_width, mode_height, format);
    if (!output)
        output = std::make_unique<WindowScreen>(display, screen, title, width, height, mode_width,
                                                mode_height, format);
    fullscreen->show_on(std::move(output));
    return fullscreen;
}
