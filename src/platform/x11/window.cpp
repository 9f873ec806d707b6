#include "output.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/error.h"
#include "x11/placement.h"
#include "x11/connection.h"
#include "x11/fullscreen.h"
#include "x11/shared_image.h"
#include "x11/visual.h"

namespace {

class X11Window : public Output {
public:
    X11Window(const char *title, int width, int height, const Format &format, const Options &options);
    ~X11Window() override;

    void present(const void *pixels, int width, int height, int pitch, const Format &format) override;
    void *picture_memory() override;
    void *spare_picture_memory() override;
    bool being_read(const void *memory) override { return image->being_read(memory); }
    void wait_until_read(const void *memory) override { image->wait_until_read(memory); }
    bool key() override;

private:
    void handle_queued_events(bool act_on_close);
    void show_last_picture();
    [[noreturn]] void end_by_close();

    Display *display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Atom wm_protocols = 0, wm_delete_window = 0;
    int connection = -1;
    std::unique_ptr<X11Image> image;
    int console_width, console_height;
    Format console_format;
    int window_width = 0, window_height = 0;
    Placement placement;
    bool key_pressed = false;
    bool close_requested = false;
    long last_check = -1;   // coarse clock tick of the last look at the connection

    // The last presented picture: the console's own storage (perhaps in the
    // image's shared segment), which stays put while the output lives, so a
    // resized window can be redrawn from it.
    const void *pixels = nullptr;
    int picture_width = 0, picture_height = 0, picture_pitch = 0;
    Format picture_format;
};

X11Window::X11Window(const char *title, int width, int height, const Format &console_format,
                     const Options &options)
    : console_width(width), console_height(height), console_format(console_format)
{
    display = open_display();
    connection = ConnectionNumber(display);
    int screen = DefaultScreen(display);
    Visual *visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    Format format = default_visual_format_or_close(display, screen);

    int scale = options.scale > 0 ? options.scale : 1;
    window_width = width * scale;
    window_height = height * scale;

    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask;
    window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                           static_cast<unsigned>(window_width), static_cast<unsigned>(window_height), 0,
                           depth, InputOutput, visual, CWBackPixel | CWBorderPixel | CWEventMask,
                           &attributes);

    placement = fit_picture(window_width, window_height, width, height);

    // Resizable: the picture is scaled to whatever size the user chooses.
    XSizeHints *size = XAllocSizeHints();
    size->flags = PSize | PMinSize | PBaseSize;
    size->width = size->base_width = window_width;
    size->height = size->base_height = window_height;
    size->min_width = 32;
    size->min_height = 20;
    XWMHints *hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XClassHint *class_hint = XAllocClassHint();
    char name[] = "dorbo3", class_name[] = "Dorbo3";
    class_hint->res_name = name;
    class_hint->res_class = class_name;
    XTextProperty title_property;
    char *title_list[] = {const_cast<char *>(title)};
    if (Xutf8TextListToTextProperty(display, title_list, 1, XStdICCTextStyle, &title_property) < Success) {
        title_property.value = reinterpret_cast<unsigned char *>(const_cast<char *>(title));
        title_property.encoding = XA_STRING;
        title_property.format = 8;
        title_property.nitems = std::strlen(title);
        XSetWMProperties(display, window, &title_property, &title_property, nullptr, 0, size, hints, class_hint);
    } else {
        XSetWMProperties(display, window, &title_property, &title_property, nullptr, 0, size, hints, class_hint);
        XFree(title_property.value);
    }
    XFree(size);
    XFree(hints);
    XFree(class_hint);
    set_utf8_title(display, window, title);
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &wm_delete_window, 1);

    gc = XCreateGC(display, window, 0, nullptr);
    XSetGraphicsExposures(display, gc, False);
    image = std::make_unique<X11Image>(display, visual, depth, format);

    // Frames put before the window is on screen would be lost.
    XMapWindow(display, window);
    wait_until_mapped(display, window);
}

X11Window::~X11Window()
{
    image.reset();
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

void X11Window::end_by_close()
{
    // Everything of a window goes with the connection when the process ends.
    std::fflush(nullptr);
    _exit(0);
}

void X11Window::show_last_picture()
{
    if (pixels)
        image->show(window, gc, pixels, picture_width, picture_height, picture_pitch, picture_format,
                    placement.x, placement.y, placement.width, placement.height);
}

void X11Window::handle_queued_events(bool act_on_close)
{
    bool resized = false, exposed = false;
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyPress:
            key_pressed = true;
            break;
        case ClientMessage:
            if (is_close_request(display, event))
                close_requested = true;
            break;
        case Expose:
            exposed = exposed || event.xexpose.count == 0;
            break;
        case ConfigureNotify:
            if (event.xconfigure.window == window &&
                (event.xconfigure.width != window_width || event.xconfigure.height != window_height)) {
                window_width = event.xconfigure.width;
                window_height = event.xconfigure.height;
                resized = true;
            }
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        default:
            image->note_event(event);
            break;
        }
    }
    if (close_requested && act_on_close)
        end_by_close();
    if (resized) {
        Placement next = fit_picture(window_width, window_height, console_width, console_height);
        if (next.x != placement.x || next.y != placement.y || next.width != placement.width ||
            next.height != placement.height) {
            placement = next;
            // The old picture may now lie where the border is.
            XClearWindow(display, window);
            show_last_picture();
            exposed = false;
        }
    }
    if (exposed)
        image->repaint(window, gc);
}

void X11Window::present(const void *pixels, int width, int height, int pitch, const Format &format)
{
    if (close_requested)
        end_by_close();
    this->pixels = pixels;
    picture_width = width;
    picture_height = height;
    picture_pitch = pitch;
    picture_format = format;
    image->show(window, gc, pixels, width, height, pitch, format, placement.x, placement.y,
                placement.width, placement.height, false);
    // What show() read from the server while it waited.
    handle_queued_events(true);
}

void *X11Window::picture_memory()
{
    // Only a picture shown as it is; a scaled one is drawn into an image of
    // the window's size anyway.
    if (window_width != console_width || window_height != console_height)
        return nullptr;
    return image->picture_memory(console_width, console_height, console_format);
}

void *X11Window::spare_picture_memory()
{
    if (window_width != console_width || window_height != console_height)
        return nullptr;
    return image->spare_picture_memory();
}

bool X11Window::key()
{
    if (key_pressed)
        return true;
    // Events that came with a frame are queued already, and present() has
    // looked at them. Beyond those, look at the connection once per tick of
    // the coarse clock (a few milliseconds): a tight loop of key() then costs
    // a clock read per call, and a key is still seen within a tick. Never a
    // round trip, never a wait.
    if (XQLength(display) == 0) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        long tick = static_cast<long>(now.tv_sec) * 1000000000L + now.tv_nsec;
        if (tick == last_check)
            return false;
        last_check = tick;
        pollfd watch{connection, POLLIN, 0};
        if (poll(&watch, 1, 0) <= 0)
            return false;
        // Reads what is there; a closed connection ends in lost_display().
        if (XEventsQueued(display, QueuedAfterReading) == 0)
            return false;
    }
    handle_queued_events(false);
    return key_pressed;
}

} // namespace

std::unique_ptr<Output> open_display_output(const char *title, int width, int height, const Format &format,
                                            const Options &options)
{
    if (std::unique_ptr<Output> fullscreen = open_fullscreen_output(title, width, height, options))
        return fullscreen;
    return std::make_unique<X11Window>(title, width, height, format, options);
}
