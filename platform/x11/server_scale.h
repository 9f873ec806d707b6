#pragma once

#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include "platform/format.h"
#include "picture_fit.h"

class X11Image;

// The console's picture enlarged by the X server (RENDER): each frame goes
// to the server at the picture's own size, through shared memory where it
// can, into a pixmap of its own, and the server draws that pixmap into the
// window by a whole factor with nearest filtering, every picture pixel an
// exact N×N block. On a desktop the server does it on the graphics card;
// a bare server spends its own CPU, and the program next to none. The
// pixmap keeps the picture in the console's format where the server has a
// picture format for it, so the server converts too. Only for windows of
// 8-bit channels: a software server scales into wider ones (a 10-bit
// screen's) by its slow generic path, many times the program's own cost.
class ServerScale {
public:
    // Null when the server cannot: no RENDER (or one older than 0.6, without
    // transforms and filters), no picture format for the window's visual or
    // one of channels wider than 8 bits, or a refusal of the pixmap or the
    // pictures. Nothing is left behind then.
    static std::unique_ptr<ServerScale> open(Display *display, Window window, Visual *visual, int depth,
                                             const Format &display_format, int width, int height,
                                             const Format &picture_format);
    ~ServerScale();

    ServerScale(const ServerScale &) = delete;
    ServerScale &operator=(const ServerScale &) = delete;

    // Where the console's frames go: its make_pictures() and free_picture()
    // lend them, in the pixmap's format.
    X11Image &pictures() { return *image; }

    // Whether the rectangle shows the picture by a whole factor, which is
    // what the server draws here; a smaller one is the caller's to scale.
    bool draws(const Placement &placement) const;
    // Sends the picture to the server (`picture` is the index of the picture
    // image it lies in, or -1) and draws it into the rectangle of the window.
    void show(const void *pixels, int pitch, int picture, const Placement &placement);
    // Draws the last picture sent into the last rectangle again.
    void repaint();
    // Takes note of an event that ends a put into the pixmap.
    void note_event(const XEvent &event);

private:
    ServerScale(Display *display, int width, int height, const Format &format);
    void draw();
    void release();

    Display *display;
    int width, height;
    Format format; // the pixmap's pixels, as the console writes them
    Pixmap pixmap = 0;
    GC gc = nullptr;
    Picture source = 0, target = 0;
    std::unique_ptr<X11Image> image;
    int factor = 0; // the transform set on `source`
    Placement last;
    bool sent = false;
};
