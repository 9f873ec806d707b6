#include "x11/window.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "pacing.h"
#include "pixels/scale.h"
#include "run_end.h"
#include "x11/desktop.h"
#include "x11/server_scale.h"
#include "x11/image_puts.h"
#include "x11/refresh_present.h"

namespace {

// How long a new window may take to appear before the run plays without it.
constexpr int map_wait_ms = 1500;

} // namespace

X11Window::X11Window(DisplayConnection display, const char *title, int width, int height, const Format &format,
                     int scale, const WindowMode &mode, std::function<void()> before_exit)
    : connection(std::move(display)), display(connection.get()), mode(mode), before_exit(std::move(before_exit)),
      console_width(width), console_height(height), console_format(format)
{
    create(title, scale > 0 ? scale : 1);
}

void X11Window::create(const char *title, int scale)
{
    int screen = DefaultScreen(display);
    ScreenVisual shown = choose_screen_visual(display, screen);
    visual = shown.visual;
    depth = shown.depth;
    Format format = shown.format;
    display_format = format;
    screen_width = DisplayWidth(display, screen);
    screen_height = DisplayHeight(display, screen);

    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask;
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
    if (!shown.is_default) {
        // A visual other than the root's needs a colormap of its own, and
        // pixels of its own: TrueColor black is 0.
        colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
        attributes.colormap = colormap;
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        mask |= CWColormap;
    }
    bool managed_fullscreen = false;
    int window_x = 0, window_y = 0;
    if (mode.over_switched_mode) {
        window_width = mode.mode_width;
        window_height = mode.mode_height;
        attributes.event_mask |= KeyReleaseMask;
        // No window manager frame, placement or focus of its own.
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
        placement = centred(window_width, window_height, console_width, console_height);
    } else {
        if (mode.cover_screen) {
            const ScreenArea &area = mode.cover_area;
            const bool monitor = area.width > 0 && area.height > 0;
            window_x = monitor ? area.x : 0;
            window_y = monitor ? area.y : 0;
            window_width = monitor ? area.width : screen_width;
            window_height = monitor ? area.height : screen_height;
            managed_fullscreen = window_manager_offers_fullscreen(display, screen);
            if (!managed_fullscreen) {
                // Nobody to ask: the window covers the screen by itself.
                attributes.override_redirect = True;
                mask |= CWOverrideRedirect;
            }
        } else {
            window_width = console_width * scale;
            window_height = console_height * scale;
        }
        placement = fit_picture_on_screen(window_width, window_height, console_width, console_height,
                                          screen_width, screen_height);
    }
    window = XCreateWindow(display, RootWindow(display, screen), window_x, window_y,
                           static_cast<unsigned>(window_width), static_cast<unsigned>(window_height), 0, depth,
                           InputOutput, visual, mask, &attributes);
    name_window_in_errors(window);
    set_properties(title);
    if (managed_fullscreen)
        ask_for_fullscreen(display, window);
    if (mode.cover_screen)
        hide_pointer(display, window);

    gc = XCreateGC(display, window, 0, nullptr);
    XSetGraphicsExposures(display, gc, False);

    // Frames put before the window is on screen would be lost, but a window
    // manager may keep it off screen for good (another desktop, iconified,
    // or itself stopped): then the run plays unseen, and the Expose of a
    // later map brings the picture.
    XMapRaised(display, window);
    on_screen = wait_until_mapped(display, window, map_wait_ms);
    bool mapped = on_screen;
    if (mode.over_switched_mode) {
        // Keys come to us wherever the pointer is; the pointer stays inside, so
        // the viewport does not pan across a larger virtual screen.
        XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        XGrabPointer(display, window, True, 0, GrabModeAsync, GrabModeAsync, window, None, CurrentTime);
    }
    // The focus can only go to a window on screen.
    if (mapped && (mode.over_switched_mode || (mode.cover_screen && !managed_fullscreen))) {
        // No window manager gives a window it does not manage the keyboard.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    open_route(visual, depth, format);
}

void X11Window::open_route(Visual *visual, int depth, const Format &format)
{
    image = std::make_unique<ImagePuts>(display, visual, depth, format);
    RouteFacts facts;
    facts.render = render_usable(display, visual, facts.channel_bits);
    facts.shared_memory = image->shares_memory();
    facts.fixed_size = mode.over_switched_mode;
    route = choose_route(facts, placement, console_width, console_height);
    if (route.server_pixmap) {
        server_scale = ServerScale::open(display, window, visual, depth, format, console_width, console_height,
                                         console_format);
        if (!server_scale) {
            // The server refused the pixmap or its pictures: the program enlarges.
            facts.render = false;
            route = choose_route(facts, placement, console_width, console_height);
        }
    }
    // Where the console fills the server's shared memory itself, a frame
    // costs the program no copy; the server may still not let the images be had.
    bool made = true;
    if (route.frames == FrameHome::pixmap_images)
        made = server_scale->lend_frames();
    else if (route.frames == FrameHome::window_images)
        made = image->make_pictures(console_width, console_height, console_format);
    if (!made)
        route.frames = FrameHome::plain_memory;
    if (route.frames == FrameHome::plain_memory)
        plain_picture = std::make_unique<PlainFrameMemory>(console_width, console_height, console_format);
}

void X11Window::set_properties(const char *title)
{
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
    Atom wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &wm_delete_window, 1);
}

X11Window::~X11Window()
{
    refresh.reset();
    image.reset();
    server_scale.reset();
    if (mode.over_switched_mode) {
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    if (colormap)
        XFreeColormap(display, colormap);
    // Whoever still holds the connection finds nothing of the window's unsent.
    XSync(display, False);
    name_window_in_errors(0);
}

void X11Window::end_by_close()
{
    if (before_exit)
        before_exit();
    end_run(0);
}

void X11Window::end_as_destroyed()
{
    if (before_exit)
        before_exit();
    end_as_window_destroyed();
}

void X11Window::show_last_picture()
{
    if (!shown.pixels)
        return;
    if (route.enlarger == Enlarger::server) {
        server_scale->show(shown, placement);
        return;
    }
    // The program scales the picture, or shows it at its own size: a frame
    // of the window's own images is then sent as it is. A frame of the
    // pixmap's images (in a window smaller than the picture) is only read.
    image->show(window, gc, shown.pixels, console_width, console_height, shown.pitch, console_format,
                route.frames == FrameHome::window_images ? shown.buffer : -1, placement.x, placement.y,
                placement.width, placement.height);
}

bool X11Window::keep_pace(int frames_per_second)
{
    if (mode.over_switched_mode)
        return false;
    int channel_bits = 0;
    XRenderPictFormat *format =
        render_usable(display, visual, channel_bits) ? XRenderFindVisualFormat(display, visual) : nullptr;
    refresh = RefreshPresent::open(display, window, depth, format, image->shares_memory(), frames_per_second);
    return refresh != nullptr;
}

void X11Window::present_on_beat()
{
    RefreshPresent::Back back;
    const bool server_draws = route.enlarger == Enlarger::server;
    if (!refresh->take_back(placement.width, placement.height, !server_draws, back)) {
        // The server is not refreshing the window: the clock says when.
        sleep_until(refresh->next().time);
        show_last_picture();
        return;
    }
    // The pixmap is the picture's place in the window: drawn whole, from (0, 0).
    const int w = placement.width, h = placement.height;
    if (server_draws)
        server_scale->show(shown, placement, back.picture);
    else if (back.pixels)
        // Into the memory the server copies the window from at the refresh:
        // its one copy, as a put was.
        scale_picture(shown.pixels, console_width, console_height, shown.pitch, console_format, back.pixels, w, h,
                      back.pitch, display_format, 0, 0, w, h);
    else
        image->show(back.pixmap, gc, shown.pixels, console_width, console_height, shown.pitch, console_format,
                    route.frames == FrameHome::window_images ? shown.buffer : -1, 0, 0, w, h);
    refresh->present(placement.x, placement.y, refresh->next());
}

void X11Window::repaint()
{
    // The last frame on its way to the screen, or on it.
    if (refresh && refresh->repaint(gc, placement.x, placement.y))
        return;
    if (route.enlarger == Enlarger::server)
        server_scale->repaint();
    else
        image->repaint(window, gc);
}

void X11Window::handle_queued_events(bool act_on_close)
{
    bool resized = false, exposed = false, shown_late = false;
    int key_event = mode.over_switched_mode ? KeyRelease : KeyPress;
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == key_event) {
            key_seen = true;
            continue;
        }
        switch (event.type) {
        case ClientMessage:
            if (is_close_request(display, event))
                close_requested = true;
            break;
        case DestroyNotify:
            // Nothing can be shown any more, and no key will come.
            if (event.xdestroywindow.window == window)
                end_as_destroyed();
            break;
        case Expose:
            exposed = exposed || event.xexpose.count == 0;
            break;
        case ConfigureNotify:
            if (event.xconfigure.window == window && !mode.over_switched_mode &&
                (event.xconfigure.width != window_width || event.xconfigure.height != window_height)) {
                window_width = event.xconfigure.width;
                window_height = event.xconfigure.height;
                resized = true;
            }
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case MapNotify:
            if (event.xmap.window == window && !on_screen) {
                on_screen = true;
                shown_late = true;
            }
            break;
        default:
            image->note_event(event);
            if (server_scale)
                server_scale->note_event(event);
            if (refresh)
                refresh->note_event(event);
            break;
        }
    }
    if (close_requested && act_on_close)
        end_by_close();
    if (resized) {
        Placement next = fit_picture_on_screen(window_width, window_height, console_width, console_height,
                                               screen_width, screen_height);
        if (next.x != placement.x || next.y != placement.y || next.width != placement.width ||
            next.height != placement.height) {
            placement = next;
            route.enlarger = enlarger_at(route.server_pixmap, placement, console_width, console_height);
            // The old picture may now lie where the border is.
            XClearWindow(display, window);
            show_last_picture();
            exposed = false;
        }
    }
    if (shown_late) {
        // Nothing was put while it was off screen: the latest frame, not the last put.
        show_last_picture();
        exposed = false;
    }
    if (exposed)
        repaint();
}

Frame X11Window::acquire()
{
    Frame frame;
    switch (route.frames) {
    case FrameHome::pixmap_images:
        frame = server_scale->acquire();
        break;
    case FrameHome::window_images:
        frame = image->free_picture();
        break;
    case FrameHome::plain_memory:
        frame = plain_picture->frame();
        break;
    }
    return lending.lent(frame);
}

void X11Window::present(const Frame &frame)
{
    lending.presented(frame);
    if (close_requested)
        end_by_close();
    shown = frame;
    if (on_screen && refresh) {
        present_on_beat();
    } else if (on_screen) {
        show_last_picture();
    } else {
        if (refresh)
            sleep_until(refresh->next().time);
        // Never shown yet: nothing is sent, which would only slow a window
        // manager that is still busy mapping it. A round trip still paces the
        // run by the server, as a put would, so it does not starve the two of
        // them, and brings the map when it comes.
        XSync(display, False);
    }
    // What show() read from the server while it waited.
    handle_queued_events(true);
}

bool X11Window::key(bool may_wait)
{
    if (key_seen)
        return true;
    // Events that came with a frame are queued already, and present() has
    // looked at them.
    if (XQLength(display) == 0) {
        if (!may_wait) {
            // Between frames, look at the connection once per tick of the
            // coarse clock (a few milliseconds): a tight loop of key() then
            // costs a clock read per call, and a key is still seen within a
            // tick. Never a round trip, never a wait.
            timespec now;
            clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
            long tick = static_cast<long>(now.tv_sec) * 1000000000L + now.tv_nsec;
            if (tick == last_check)
                return false;
            last_check = tick;
        }
        // With nothing new to show, sleep on the connection a little; else only look.
        if (!events_arrived(display, may_wait ? idle_wait_ms : 0))
            return false;
    }
    // A close request is acted on by the next present().
    handle_queued_events(false);
    return key_seen;
}
