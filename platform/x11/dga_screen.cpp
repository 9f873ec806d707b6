/*
 * Shows the console's pictures by writing them straight into video memory mapped through
 * XFree86-DGA. Opening either yields a screen with its mode set and its memory cleared, or undoes
 * what it began and returns null. After that each frame lent by acquire() comes back through
 * present(), which converts it into place and then drains the events Xlib has queued. Both
 * present() and key() feed the same key flag, so a release noticed while drawing is still reported
 * by the next poll.
 */
#include "x11/dga_screen.h"

#include <cstring>

#include <X11/Xutil.h>
#include <X11/extensions/Xxf86dga.h>

#include "lending_check.h"
#include "picture_fit.h"
#include "pixels/convert.h"
#include "x11/connection.h"

namespace {

// DGA's own view of video memory, where the server can map it.
class DirectScreen : public Output {
public:
    static std::unique_ptr<Output> open(Display *display, int screen, int width, int height, int mode_width,
                                        int mode_height, const Format &format);
    ~DirectScreen() override;
    Frame acquire() override { return lending.lent(picture->frame()); }
    void present(const Frame &frame) override;
    bool key(bool may_wait) override;

private:
    void take_events();

    // Not owned: the destructor still sends requests on it, so the connection must stay open
    // longer than this object.
    Display *display = nullptr;
    int screen = 0;
    XDGADevice *device = nullptr;
    Format format;
    // The console's picture, converted into video memory by every present().
    std::unique_ptr<PlainFrameMemory> picture;
    int width = 0, height = 0;
    Format picture_format;
    int event_base = 0;
    // Where the picture's top left corner lies within the mode, in pixels.
    int x = 0, y = 0;
    // Set by take_events() and never cleared: once a key has been released, every later key()
    // returns true.
    bool key_released = false;
    LendingCheck lending; // debug builds: only a lent frame comes back
};

std::unique_ptr<Output> DirectScreen::open(Display *display, int screen, int width, int height, int mode_width,
                                           int mode_height, const Format &format)
{
    // Opening the framebuffer only asks; on servers that cannot map video
    // memory (no /dev/mem) it says no and nothing else happens.
    if (!XDGAOpenFramebuffer(display, screen))
        return nullptr;
    int count = 0;
    XDGAMode *modes = XDGAQueryModes(display, screen, &count);
    // 0 stands for no match; it also ends the loop at the first mode that fits.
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
        if (device) {
            // The mode may have been set without its memory being mapped, so mode 0 brings back
            // the normal screen before the framebuffer is closed.
            XDGASetMode(display, screen, 0);
            XFree(device);
        }
        XDGACloseFramebuffer(display, screen);
        return nullptr;
    }
    auto direct = std::unique_ptr<DirectScreen>(new DirectScreen);
    // The destructor needs these three, so they are filled in before the allocation below, which
    // may throw.
    direct->display = display;
    direct->screen = screen;
    direct->device = device;
    direct->format = format;
    direct->picture = std::make_unique<PlainFrameMemory>(width, height, format);
    direct->width = width;
    direct->height = height;
    direct->picture_format = format;
    int error_base = 0;
    XDGAQueryExtension(display, &direct->event_base, &error_base);
    const Placement placement = centred(mode_width, mode_height, width, height);
    direct->x = placement.x;
    direct->y = placement.y;
    // With the viewport at the memory's origin, x and y count from the visible corner.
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
    XDGASetMode(display, screen, 0);
    XFree(device);
    XDGACloseFramebuffer(display, screen);
    // Waits until the server has carried out the return to the normal mode.
    XSync(display, False);
}

void DirectScreen::present(const Frame &frame)
{
    lending.presented(frame);
    // With x = 160, y = 140, 2560 bytes a scanline and 32 bits a pixel, the picture starts at 140
    // × 2560 + 160 × 4 = 359040.
    unsigned char *target = device->data + static_cast<size_t>(y) * device->mode.bytesPerScanline +
                            static_cast<size_t>(x) * (device->mode.bitsPerPixel / 8);
    convert_picture(frame.pixels, width, height, frame.pitch, picture_format, Palette(), target, width, height,
                    device->mode.bytesPerScanline, format);
    XDGASync(display, screen);
    // What the sync read from the server.
    take_events();
}

// Waits once at most, and any event ends that wait, so false can come back early even with
// may_wait.
bool DirectScreen::key(bool may_wait)
{
    if (key_released)
        return true;
    // With nothing new to show, sleep on the connection a little, as the window does.
    if (XQLength(display) == 0 && !events_arrived(display, may_wait ? idle_wait_ms : 0))
        return false;
    take_events();
    return key_released;
}

void DirectScreen::take_events()
{
    // XQLength() counts only events already read, so XNextEvent() never blocks here.
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // DGA numbers its events from its own base: with a base of 90, a release (KeyRelease is 3)
        // arrives as 93. Presses are dropped.
        if (event.type == event_base + KeyRelease)
            key_released = true;
    }
}

} // namespace

std::unique_ptr<Output> open_dga_screen(Display *display, int screen, int width, int height, int mode_width,
                                        int mode_height, const Format &format)
{
    return DirectScreen::open(display, screen, width, height, mode_width, mode_height, format);
}
