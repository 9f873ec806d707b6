#pragma once

#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include "output.h"
#include "platform/format.h"
#include "picture_fit.h"

class ImagePuts;

// Whether RENDER can draw into a window of `visual`: the extension, 0.6 or
// later (transforms and filters), with a picture format for the visual;
// `channel_bits` is then the widest of that format's colour channels.
bool render_usable(Display *display, Visual *visual, int &channel_bits);

// The console's picture enlarged by the X server (RENDER): each frame goes
// to the server at the picture's own size, through shared memory where it
// can, into a pixmap of its own, and the server draws that pixmap into the
// window by a whole factor with nearest filtering, every picture pixel an
// exact N×N block. On a desktop the server does it on the graphics card;
// a bare server spends its own CPU, and the program next to none. The
// pixmap keeps the picture in the console's format where the server has a
// picture format for it, so the server converts too. The pixmap lends the
// console its frames where it can: two shared images of its own, which
// the server copies into the pixmap as they are.
class ServerScale {
public:
    // Null when the server cannot: no RENDER (or one older than 0.6, without
    // transforms and filters), no picture format for the window's visual, or
    // a refusal of the pixmap or the pictures. Nothing is left behind then.
    // Whether a window should be enlarged by the server at all is the
    // route's to say (frame_route.h).
    static std::unique_ptr<ServerScale> open(Display *display, Window window, Visual *visual, int depth,
                                             const Format &display_format, int width, int height,
                                             const Format &picture_format);
    ~ServerScale();

    ServerScale(const ServerScale &) = delete;
    ServerScale &operator=(const ServerScale &) = delete;

    // Makes the two shared images of the pixmap that the console's frames go
    // into, so that a frame reaches the pixmap with no copy of the program's.
    // False, and nothing made, where they cannot be had (no MIT-SHM, an
    // attach refused, a pixmap format that is not the console's): the
    // frames then live elsewhere and show() puts them into the pixmap.
    bool lend_frames();
    // The image of the two that the server has finished reading, as a frame
    // whose buffer is its index. Needs lend_frames().
    Frame acquire();

    // Sends the picture to the server's pixmap and draws it into the
    // rectangle of the window, by the whole factor that the rectangle is
    // the picture's size times. `frame` is one that acquire() lent, or any
    // other picture memory where lend_frames() made nothing.
    // With `into`, a picture of the window's format the size of the
    // rectangle, it is drawn there instead, at (0, 0), for the window to be
    // given later; repaint() still draws into the window.
    void show(const Frame &frame, const Placement &placement, Picture into = 0);
    // Draws the last picture sent into the last rectangle again.
    void repaint();
    // Takes note of an event that ends a put into the pixmap.
    void note_event(const XEvent &event);

private:
    ServerScale(Display *display, int width, int height, const Format &format, const Format &picture_format);
    void draw(Picture into, int x, int y);
    void release();

    Display *display;
    int width, height;
    Format format;         // the pixmap's pixels, as the console writes them
    Format picture_format; // the console's
    Pixmap pixmap = 0;
    GC gc = nullptr;
    Picture source = 0, target = 0;
    std::unique_ptr<ImagePuts> image;
    bool lends = false; // the console's frames are the image's shared pictures
    int factor = 0;     // the transform set on `source`
    Placement last;
    bool sent = false;
};
