#include "x11/server_scale.h"

#include <utility>

#include "x11/block_transform.h"
#include "x11/connection.h"
#include "x11/image_puts.h"

namespace {

int bits_set(uint32_t mask)
{
    int count = 0;
    for (; mask; mask &= mask - 1)
        count++;
    return count;
}

int lowest_bit(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

// Whether the server keeps pixmaps of `depth` in `bits` per pixel.
bool pixmaps_of(Display *display, int depth, int bits)
{
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count && !found; i++)
        found = formats[i].depth == depth && formats[i].bits_per_pixel == bits;
    if (formats)
        XFree(formats);
    return found;
}

// The server's picture format for pixels laid out as `format`, without
// alpha, and the pixmap depth that holds it; null when it has none.
XRenderPictFormat *picture_format_for(Display *display, const Format &format, int &depth)
{
    if (!format.direct() || format.a() != 0)
        return nullptr;
    depth = bits_set(format.r() | format.g() | format.b());
    if (!pixmaps_of(display, depth, format.bits()))
        return nullptr;
    XRenderPictFormat wanted{};
    wanted.type = PictTypeDirect;
    wanted.depth = depth;
    wanted.direct.red = static_cast<short>(lowest_bit(format.r()));
    wanted.direct.redMask = static_cast<short>(format.r() >> wanted.direct.red);
    wanted.direct.green = static_cast<short>(lowest_bit(format.g()));
    wanted.direct.greenMask = static_cast<short>(format.g() >> wanted.direct.green);
    wanted.direct.blue = static_cast<short>(lowest_bit(format.b()));
    wanted.direct.blueMask = static_cast<short>(format.b() >> wanted.direct.blue);
    wanted.direct.alphaMask = 0;
    unsigned long mask = PictFormatType | PictFormatDepth | PictFormatRed | PictFormatRedMask | PictFormatGreen |
                         PictFormatGreenMask | PictFormatBlue | PictFormatBlueMask | PictFormatAlphaMask;
    return XRenderFindFormat(display, mask, &wanted, 0);
}

int widest_channel(const XRenderDirectFormat &channels)
{
    int widest = 0;
    for (short mask : {channels.redMask, channels.greenMask, channels.blueMask}) {
        const int bits = bits_set(static_cast<uint16_t>(mask));
        widest = bits > widest ? bits : widest;
    }
    return widest;
}

// The server's picture format for the window's visual, where it has RENDER
// 0.6 or later; null where it has not.
XRenderPictFormat *window_picture_format(Display *display, Visual *visual)
{
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRenderQueryExtension(display, &event_base, &error_base) ||
        !XRenderQueryVersion(display, &major, &minor) || (major == 0 && minor < 6))
        return nullptr;
    return XRenderFindVisualFormat(display, visual);
}

} // namespace

bool render_usable(Display *display, Visual *visual, int &channel_bits)
{
    const XRenderPictFormat *format = window_picture_format(display, visual);
    if (!format)
        return false;
    channel_bits = widest_channel(format->direct);
    return true;
}

ServerScale::ServerScale(Display *display, int width, int height, const Format &format,
                         const Format &picture_format)
    : display(display), width(width), height(height), format(format), picture_format(picture_format)
{
}

std::unique_ptr<ServerScale> ServerScale::open(Display *display, Window window, Visual *visual, int depth,
                                               const Format &display_format, int width, int height,
                                               const Format &picture_format)
{
    XRenderPictFormat *window_format = window_picture_format(display, visual);
    if (!window_format)
        return nullptr;
    // The console's own format where the server has it: the conversion to
    // the screen's is then the server's as well. Else the screen's, which
    // the program converts into at the picture's size only.
    Format format = picture_format;
    int pixmap_depth = 0;
    XRenderPictFormat *source_format = picture_format_for(display, picture_format, pixmap_depth);
    if (!source_format) {
        format = display_format;
        pixmap_depth = depth;
        source_format = window_format;
    }

    std::unique_ptr<ServerScale> scale(new ServerScale(display, width, height, format, picture_format));
    ServerScale &s = *scale;
    bool refused = failed_quietly(display, [&] {
        s.pixmap = XCreatePixmap(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 static_cast<unsigned>(pixmap_depth));
        s.gc = XCreateGC(display, s.pixmap, 0, nullptr);
        XSetGraphicsExposures(display, s.gc, False);
        s.source = XRenderCreatePicture(display, s.pixmap, source_format, 0, nullptr);
        s.target = XRenderCreatePicture(display, window, window_format, 0, nullptr);
        XRenderSetPictureFilter(display, s.source, FilterNearest, nullptr, 0);
    });
    if (refused) {
        // Whatever was made goes, and what was not made is not an error now.
        failed_quietly(display, [&] { s.release(); });
        return nullptr;
    }
    name_window_picture_in_errors(s.target);
    // Images for the pixmap: the window's visual where the depths agree;
    // else none, which only the client-side pixel functions would read.
    s.image =
        std::make_unique<ImagePuts>(display, pixmap_depth == depth ? visual : nullptr, pixmap_depth, format);
    // Every show() draws at once, and that flushes the put along with the drawing.
    s.image->leave_unflushed();
    return scale;
}

ServerScale::~ServerScale() { release(); }

void ServerScale::release()
{
    image.reset();
    if (target) {
        XRenderFreePicture(display, target);
        name_window_picture_in_errors(0);
    }
    if (source)
        XRenderFreePicture(display, source);
    if (gc)
        XFreeGC(display, gc);
    if (pixmap)
        XFreePixmap(display, pixmap);
    target = source = 0;
    gc = nullptr;
    pixmap = 0;
}

bool ServerScale::lend_frames()
{
    lends = image->make_pictures(width, height, picture_format);
    return lends;
}

Frame ServerScale::acquire() { return image->free_picture(); }

void ServerScale::show(const Frame &frame, const Placement &placement, Picture into)
{
    // Read by the server before the drawing that follows it.
    image->show(pixmap, gc, frame.pixels, width, height, frame.pitch, picture_format, lends ? frame.buffer : -1,
                0, 0, width, height);
    last = placement;
    sent = true;
    if (into)
        draw(into, 0, 0);
    else
        draw(target, last.x, last.y);
}

void ServerScale::repaint()
{
    if (sent)
        draw(target, last.x, last.y);
}

void ServerScale::draw(Picture into, int x, int y)
{
    int n = last.width / width;
    if (n != factor) {
        BlockTransform block = block_transform(n, width, height);
        XTransform transform;
        for (int row = 0; row < 3; row++)
            for (int column = 0; column < 3; column++)
                transform.matrix[row][column] = block.matrix[row][column];
        XRenderSetPictureTransform(display, source, &transform);
        factor = n;
    }
    XRenderComposite(display, PictOpSrc, source, None, into, 0, 0, 0, 0, x, y, static_cast<unsigned>(last.width),
                     static_cast<unsigned>(last.height));
    XFlush(display);
}

void ServerScale::note_event(const XEvent &event) { image->note_event(event); }
