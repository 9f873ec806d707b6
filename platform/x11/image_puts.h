#pragma once

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "output.h"
#include "platform/format.h"

// Puts console pictures into one X drawable (a window, or the server-scale
// pixmap): through a shared memory segment (MIT-SHM) when the server can
// attach it, else through XPutImage. The picture is converted to the
// drawable's pixel format and scaled to the rectangle it is given
// (scale_picture(), pixels/scale.cpp); a picture that needs neither and
// lies in one of its own shared images is sent as it is.
class ImagePuts {
public:
    // `format` is the display's pixel format for `visual` at `depth`.
    ImagePuts(Display *display, Visual *visual, int depth, const Format &format);
    ~ImagePuts();

    ImagePuts(const ImagePuts &) = delete;
    ImagePuts &operator=(const ImagePuts &) = delete;

    // Whether the server can read the program's shared segments here
    // (MIT-SHM, in its own byte order), as far as it says before one is tried.
    bool shares_memory() const { return shm_usable; }

    // Shared memory for the console's pictures, width × height in the
    // display's format with rows width × bytes apart: two images the server
    // reads in turn (one where a second cannot be had). False, and nothing
    // made, when the server cannot attach shared memory, the format is
    // another or the server's rows would lie differently.
    bool make_pictures(int width, int height, const Format &format);
    // The picture image the server has finished reading, as a frame whose
    // buffer is its index: the one not shown last, so the next frame can be
    // filled while the server reads the last. Needs make_pictures().
    Frame free_picture();

    // Shows the picture in the rectangle (x, y, w, h) of the drawable.
    // `picture` is the index of the picture image it lies in, or -1. One in
    // a picture image shown at its size is only sent: the server may go on
    // reading it after this returns, and free_picture() waits for that. Any
    // other picture is converted or scaled into one of two shared images,
    // filled in turn, which the server reads while the next frame fills the
    // other; without shared memory it is put with XPutImage and taken before
    // this returns.
    void show(Drawable drawable, GC gc, const void *pixels, int width, int height, int pitch,
              const Format &format, int picture, int x, int y, int w, int h);
    // Puts the last shown picture again, e.g. after an Expose.
    void repaint(Drawable drawable, GC gc);
    // For an owner that sends more requests after every show() and flushes
    // them itself: a put that is not waited for then goes out with those,
    // in one write, rather than in a write of its own.
    void leave_unflushed() { flush_puts = false; }

    // Takes note of an event that ends a put; any other event is ignored.
    void note_event(const XEvent &event);

private:
    // An XImage and the memory under it.
    struct Buffer {
        XImage *image = nullptr;
        XShmSegmentInfo segment{};
        bool shared = false;
        std::vector<char> plain;   // pixels of a non-shared image
        int puts_unread = 0;       // puts whose end the server has not told yet
        Drawable put_drawable = 0; // where it was last put
    };

    void release(Buffer &buffer);
    bool allocate_shared(Buffer &buffer, int w, int h);
    void allocate_plain(Buffer &buffer, int w, int h);
    // Waits until the server has the picture unless `wait` is false; then a
    // shared one reports its completion and is read after put() returns.
    void put(Drawable drawable, GC gc, XImage *image, bool shared, bool wait = true);
    // put() of a shared buffer that is only sent, and counted until read.
    void put_unwaited(Drawable drawable, GC gc, Buffer &buffer);
    // Returns once the server is done reading the buffer; other events stay queued.
    void wait_until_read(Buffer &buffer);
    // The image a converted or scaled picture of w × h goes into next, free
    // to be written.
    Buffer &next_working(int w, int h);

    Display *display;
    Visual *visual;
    int depth;
    Format format;
    bool shm_usable; // still worth trying a shared segment
    bool swap_bytes; // the server's byte order is not ours

    // The converted or scaled picture, sized w × h: the first, and where
    // both are shared and frames are not waited for, a second one, the two
    // filled in turn.
    Buffer working[2];
    int working_next = 0;        // which of the two is filled next
    bool working_single = false; // a second shared one could not be made
    // The console's pictures when they live here: the first, and a second
    // one for the next frame while the server reads the first.
    Buffer pictures[2];
    int last_picture = -1;    // which of the two was shown last
    int completion_type = -1; // the event type that tells a put has ended

    XImage *direct = nullptr; // header over the console's own pixels
    // What the last show() put, for repaint().
    XImage *last = nullptr;
    bool last_shared = false;
    int last_x = 0, last_y = 0;
    bool flush_puts = true;
};
