/*
 * Shows a picture in the middle of a screen in one of two ways behind the same interface:
 * DirectScreen converts frames straight into mapped video memory, while WindowScreen gives them to
 * an X11Image that draws into a window covering the screen. Each is built by its open function,
 * then fed by show() and asked by poll() what the events brought. The display is borrowed: the
 * destructors undo the mode or the window but leave the connection open, so it must outlive them.
 */
#include "x11/fullscreen_screens.h"

#include <cstring>

#include <X11/Xutil.h>
#include <X11/extensions/Xxf86dga.h>

#include "pixels/convert.h"
#include "x11/connection.h"
#include "x11/shared_image.h"

namespace {

// DGA's own view of video memory, where the server can map it.
class DirectScreen : public ScreenOutput {
public:
    static std::unique_ptr<ScreenOutput> open(Display *display, int screen, int width, int height,
                                        int mode_width, int mode_height, const Format &format);
    ~DirectScreen() override;
    void show(const void *pixels, int width, int height, int pitch, const Format &format) override;
    void poll(bool &key_released, bool &close_requested) override;

private:
    Display *display = nullptr;
    int screen = 0;
    XDGADevice *device = nullptr;
    Format format;
    // DGA events are numbered from here, so a key release arrives as event_base + KeyRelease.
    int event_base = 0;
    int x = 0, y = 0;
};

std::unique_ptr<ScreenOutput> DirectScreen::open(Display *display, int screen, int width, int height,
                                           int mode_width, int mode_height, const Format &format)
{
    // Opening the framebuffer only asks; on servers that cannot map video
    // memory (no /dev/mem) it says no and nothing else happens.
    if (!XDGAOpenFramebuffer(display, screen))
        return nullptr;
    int count = 0;
    XDGAMode *modes = XDGAQueryModes(display, screen, &count);
    // 0 stands for no match, as it is the number that switches DGA off. A mode must match in size,
    // depth and channel masks, because show() writes pixels in this very format.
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
    // No DirectScreen exists yet whose destructor could clean up, so a mode already set is undone
    // here, in the same order as there. Null tells the caller that this way is not available.
    if (!device || !device->data) {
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
    // A 640 × 480 picture in an 800 × 600 mode starts at x = 80, y = 60.
    direct->x = (mode_width - width) / 2;
    direct->y = (mode_height - height) / 2;
    XDGASetViewport(display, screen, 0, 0, XDGAFlipRetrace);
    XDGASelectInput(display, screen, KeyPressMask | KeyReleaseMask);
    // The border stays black.
    for (int row = 0; row < device->mode.imageHeight; row++)
        std::memset(device->data + static_cast<size_t>(row) * device->mode.bytesPerScanline, 0,
                    static_cast<size_t>(device->mode.bytesPerScanline));
    return direct;
}

// Mode 0 gives the screen back before the framebuffer is closed; XSync() waits until the server
// has handled the requests.
DirectScreen::~DirectScreen()
{
    XDGASetMode(display, screen, 0);
    XFree(device);
    XDGACloseFramebuffer(display, screen);
    XSync(display, False);
}

// source is the incoming picture's format, while format is the member describing video memory.
// Only the picture's rectangle is written, so the border cleared in open() is left alone.
void DirectScreen::show(const void *pixels, int width, int height, int pitch, const Format &source)
{
    // Rows are bytesPerScanline apart, which may exceed the visible width. With x = 80 at 32 bits
    // the picture starts 320 bytes into row y.
    unsigned char *target = device->data + static_cast<size_t>(y) * device->mode.bytesPerScanline +
                   static_cast<size_t>(x) * (device->mode.bitsPerPixel / 8);
    convert_picture(pixels, width, height, pitch, source, Palette(), target, width, height,
                    device->mode.bytesPerScanline, format);
    XDGASync(display, screen);
}

void DirectScreen::poll(bool &key_released, bool &)
{
    // XQLength() counts events Xlib has already read, so XNextEvent() finds one waiting and the
    // loop does not block.
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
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
    int x, y;
};

WindowScreen::WindowScreen(Display *display, int screen, const char *title, int width, int height,
                           int mode_width, int mode_height, const Format &format)
    : display(display), x((mode_width - width) / 2), y((mode_height - height) / 2)
{
    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.background_pixel = BlackPixel(display, screen);
    // Keeps the window manager from moving, resizing or decorating the window.
    attributes.override_redirect = True;
    // StructureNotifyMask brings the MapNotify that wait_until_mapped() waits for; without it the
    // constructor would hang.
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask;
    window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(mode_width),
                           static_cast<unsigned>(mode_height), 0, DefaultDepth(display, screen), InputOutput,
                           DefaultVisual(display, screen),
                           CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
    XStoreName(display, window, title);
    set_utf8_title(display, window, title);
    // Announces that a close request is understood, so that it comes as a ClientMessage for poll()
    // to report.
    Atom wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &wm_delete_window, 1);
    gc = XCreateGC(display, window, 0, nullptr);
    XSetGraphicsExposures(display, gc, False);
    image = std::make_unique<X11Image>(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                       format);

    XMapRaised(display, window);
    // The grabs and the focus change need a viewable window: before that a grab is refused and
    // XSetInputFocus() raises an X error.
    wait_until_mapped(display, window);
    // Keys come to us wherever the pointer is; the pointer stays inside, so
    // the viewport does not pan across a larger virtual screen.
    XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XGrabPointer(display, window, True, 0, GrabModeAsync, GrabModeAsync, window, None, CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

WindowScreen::~WindowScreen()
{
    // As a member the image would otherwise go after this body, when the GC and window are already
    // destroyed.
    image.reset();
    XUngrabPointer(display, CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
}

void WindowScreen::show(const void *pixels, int width, int height, int pitch, const Format &format)
{
    // The rectangle has the picture's own size, so the picture is centred but not scaled.
    image->show(window, gc, pixels, width, height, pitch, format, x, y, width, height);
}

void WindowScreen::poll(bool &key_released, bool &close_requested)
{
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyRelease:
            key_released = true;
            break;
        case Expose:
            // A count above 0 announces more Expose events of the same series, so one repaint at
            // the last covers them all.
            if (event.xexpose.count == 0)
                image->repaint(window, gc);
            break;
        case ClientMessage:
            if (is_close_request(display, event))
                close_requested = true;
            break;
        default:
            break;
        }
    }
}

} // namespace

std::unique_ptr<ScreenOutput> open_dga_screen(Display *display, int screen, int width, int height,
                                              int mode_width, int mode_height, const Format &format)
{
    return DirectScreen::open(display, screen, width, height, mode_width, mode_height, format);
}

std::unique_ptr<ScreenOutput> open_window_screen(Display *display, int screen, const char *title, int width,
                                                 int height, int mode_width, int mode_height,
                                                 const Format &format)
{
    return std::make_unique<WindowScreen>(display, screen, title, width, height, mode_width, mode_height,
                                          format);
}
