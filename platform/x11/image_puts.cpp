#include "x11/image_puts.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/error.h"
#include "pixels/scale.h"
#include "x11/connection.h"

namespace {

// The end of a put of one segment into one drawable.
struct Completion {
    int type;
    Drawable drawable;
    ShmSeg segment;
};

Bool is_completion(Display *, XEvent *event, XPointer argument)
{
    const auto *wanted = reinterpret_cast<const Completion *>(argument);
    if (event->type != wanted->type)
        return False;
    const auto &done = *reinterpret_cast<const XShmCompletionEvent *>(event);
    return done.drawable == wanted->drawable && done.shmseg == wanted->segment;
}

bool host_is_lsb_first()
{
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t *>(&one) == 1;
}

} // namespace

ImagePuts::ImagePuts(Display *display, Visual *visual, int depth, const Format &format)
    : display(display), visual(visual), depth(depth), format(format)
{
    int host_order = host_is_lsb_first() ? LSBFirst : MSBFirst;
    swap_bytes = format.bits() > 8 && ImageByteOrder(display) != host_order;
    // A shared segment is read by the server in its own byte order; pictures
    // for a server of the other order go through XPutImage, which swaps.
    shm_usable = !swap_bytes && XShmQueryExtension(display);
    if (shm_usable)
        completion_type = XShmGetEventBase(display) + ShmCompletion;
}

ImagePuts::~ImagePuts()
{
    release(working[0]);
    release(working[1]);
    release(pictures[0]);
    release(pictures[1]);
    if (direct) {
        direct->data = nullptr;
        XDestroyImage(direct);
    }
}

void ImagePuts::release(Buffer &buffer)
{
    if (!buffer.image)
        return;
    // Its last puts' ends are taken off the queue, where they could later be
    // mistaken for a put of a segment made after it.
    wait_until_read(buffer);
    if (buffer.shared) {
        XShmDetach(display, &buffer.segment);
        XSync(display, False);
        buffer.image->data = nullptr;
        XDestroyImage(buffer.image);
        shmdt(buffer.segment.shmaddr);
    } else {
        buffer.image->data = nullptr;
        XDestroyImage(buffer.image);
        buffer.plain.clear();
        buffer.plain.shrink_to_fit();
    }
    if (last == buffer.image)
        last = nullptr;
    buffer.image = nullptr;
    buffer.shared = false;
    buffer.segment = XShmSegmentInfo{};
}

bool ImagePuts::allocate_shared(Buffer &buffer, int w, int h)
{
    XShmSegmentInfo &segment = buffer.segment;
    XImage *candidate = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment, w, h);
    if (!candidate)
        return false;
    size_t size = static_cast<size_t>(candidate->bytes_per_line) * h;
    segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(candidate);
        segment = XShmSegmentInfo{};
        return false;
    }
    segment.shmaddr = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
    // Marked for removal at once, before the server is asked for anything:
    // it goes away with its last attachment, so no kill of this process and
    // no server that freezes or dies during the attach can leave it behind.
    // Linux still lets the server attach a segment so marked while we hold it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (segment.shmaddr == reinterpret_cast<char *>(-1)) {
        XDestroyImage(candidate);
        segment = XShmSegmentInfo{};
        return false;
    }
    candidate->data = segment.shmaddr;
    segment.readOnly = True;

    // A server that cannot reach our memory (another host, another IPC
    // namespace) answers the attach with an error that only arrives later:
    // wait for it here.
    Status attached = False;
    bool refused = failed_quietly(display, [&] { attached = XShmAttach(display, &segment); });
    if (!attached || refused) {
        // The server holds nothing of it: detach locally only.
        shmdt(segment.shmaddr);
        candidate->data = nullptr;
        XDestroyImage(candidate);
        segment = XShmSegmentInfo{};
        return false;
    }
    buffer.image = candidate;
    buffer.shared = true;
    return true;
}

void ImagePuts::allocate_plain(Buffer &buffer, int w, int h)
{
    XImage *candidate = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (!candidate)
        throw Error("could not allocate the window's image");
    try {
        buffer.plain.assign(static_cast<size_t>(candidate->bytes_per_line) * h, 0);
    } catch (const std::bad_alloc &) {
        XDestroyImage(candidate);
        throw Error("could not allocate the window's image (" + std::to_string(w) + "x" + std::to_string(h) +
                    " pixels): not enough memory");
    }
    candidate->data = buffer.plain.data();
    if (swap_bytes) {
        // Written in our byte order; Xlib swaps it for the server.
        candidate->byte_order = host_is_lsb_first() ? LSBFirst : MSBFirst;
    }
    buffer.image = candidate;
    buffer.shared = false;
}

bool ImagePuts::make_pictures(int width, int height, const Format &source_format)
{
    if (!shm_usable || source_format != format || !allocate_shared(pictures[0], width, height))
        return false;
    // The console's rows lie exactly width × bytes apart.
    if (pictures[0].image->bits_per_pixel != format.bits() ||
        pictures[0].image->bytes_per_line != width * format.bytes()) {
        release(pictures[0]);
        return false;
    }
    // Without a second one, each frame waits for the server to read the first.
    (void)allocate_shared(pictures[1], width, height);
    return true;
}

Frame ImagePuts::free_picture()
{
    const int index = pictures[1].image && last_picture == 0 ? 1 : 0;
    Buffer &free = pictures[index];
    wait_until_read(free);
    return Frame{free.image->data, free.image->bytes_per_line, index};
}

void ImagePuts::wait_until_read(Buffer &buffer)
{
    Completion wanted{completion_type, buffer.put_drawable, buffer.segment.shmseg};
    while (buffer.puts_unread > 0) {
        // Should the connection die meanwhile, Xlib's I/O error handler ends
        // the program; so does the default handler of a protocol error (the
        // put that failed would never be reported done).
        XEvent event;
        XIfEvent(display, &event, is_completion, reinterpret_cast<XPointer>(&wanted));
        buffer.puts_unread--;
    }
}

void ImagePuts::note_event(const XEvent &event)
{
    if (completion_type < 0 || event.type != completion_type)
        return;
    const auto &done = reinterpret_cast<const XShmCompletionEvent &>(event);
    for (Buffer *buffer : {&pictures[0], &pictures[1], &working[0], &working[1]})
        if (buffer->image && buffer->puts_unread > 0 && done.shmseg == buffer->segment.shmseg &&
            done.drawable == buffer->put_drawable)
            buffer->puts_unread--;
}

void ImagePuts::put(Drawable drawable, GC gc, XImage *image, bool shared, bool wait)
{
    last = image;
    last_shared = shared;
    if (shared)
        XShmPutImage(display, drawable, gc, image, 0, 0, last_x, last_y, static_cast<unsigned>(image->width),
                     static_cast<unsigned>(image->height), wait ? False : True);
    else
        XPutImage(display, drawable, gc, image, 0, 0, last_x, last_y, static_cast<unsigned>(image->width),
                  static_cast<unsigned>(image->height));
    // Once the server has answered, it is done reading the shared segment.
    if (wait)
        XSync(display, False);
    else if (flush_puts)
        XFlush(display);
}

void ImagePuts::put_unwaited(Drawable drawable, GC gc, Buffer &buffer)
{
    put(drawable, gc, buffer.image, true, false);
    buffer.put_drawable = drawable;
    buffer.puts_unread++;
}

ImagePuts::Buffer &ImagePuts::next_working(int w, int h)
{
    if (!working[0].image || working[0].image->width != w || working[0].image->height != h) {
        release(working[0]);
        release(working[1]);
        working_next = 0;
        if (!(shm_usable && allocate_shared(working[0], w, h))) {
            shm_usable = false;
            allocate_plain(working[0], w, h);
        }
    }
    // Without a second one, each frame waits for the server to read the first.
    if (working[0].shared && !working[1].image && !working_single)
        working_single = !allocate_shared(working[1], w, h);
    Buffer &next = working[working[1].image ? working_next : 0];
    working_next = working[1].image ? 1 - working_next : 0;
    wait_until_read(next);
    return next;
}

void ImagePuts::show(Drawable drawable, GC gc, const void *pixels, int width, int height, int pitch,
                     const Format &source_format, int in_picture, int x, int y, int w, int h)
{
    last_x = x;
    last_y = y;
    if (in_picture >= 0)
        last_picture = in_picture;
    if (in_picture >= 0 && w == width && h == height) {
        // The console's picture lies in the segment already.
        release(working[0]);
        release(working[1]);
        if (!pictures[1].image) {
            put(drawable, gc, pictures[in_picture].image, true);
            return;
        }
        // The server tells when it has read it; meanwhile the next frame
        // goes into the other segment, once the server is done with that.
        put_unwaited(drawable, gc, pictures[in_picture]);
        return;
    }
    if (!shm_usable && !swap_bytes && source_format == format && w == width && h == height) {
        // Nothing to convert and no segment to fill: hand Xlib the console's pixels.
        release(working[0]);
        release(working[1]);
        if (!direct || direct->width != width || direct->height != height || direct->bytes_per_line != pitch) {
            if (direct) {
                direct->data = nullptr;
                XDestroyImage(direct);
            }
            direct = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, pitch);
            if (!direct)
                throw Error("could not allocate the window's image");
        }
        direct->data = static_cast<char *>(const_cast<void *>(pixels));
        put(drawable, gc, direct, false);
        return;
    }

    // While the server reads one image, the next frame goes into the other.
    Buffer &target = next_working(w, h);
    XImage *image = target.image;
    // The same conversion that display_format_for() vouched for.
    scale_picture(pixels, width, height, pitch, source_format, image->data, w, h, image->bytes_per_line, format,
                  0, 0, w, h);
    if (working[1].image)
        put_unwaited(drawable, gc, target);
    else
        put(drawable, gc, image, target.shared);
}

void ImagePuts::repaint(Drawable drawable, GC gc)
{
    if (last)
        put(drawable, gc, last, last_shared);
}
