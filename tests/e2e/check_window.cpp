// Reads a window back from the X server and compares it with a recorded
// frame:   check_window WINDOW-ID FRAME.png [X Y W H]
// The frame must fill the rectangle (X, Y, W, H) of the window (default: the
// whole window), scaled by nearest sampling at pixel centres (ties to the
// lower pixel), and everything
// outside it must be black. Channels are compared at the visual's depth: an
// 8-bit value v is expected as its top bits on a 5- or 6-bit channel, and
// with its bits repeated from the top on a 10-bit one.
// Exit 0 when every pixel matches, 1 (with the first differences) otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

namespace {

struct Channel {
    unsigned long mask;
    int shift = 0, width = 0;
};

Channel channel_of(unsigned long mask)
{
    Channel channel{mask};
    while (mask && !(mask & 1)) {
        mask >>= 1;
        channel.shift++;
    }
    while (mask & 1) {
        mask >>= 1;
        channel.width++;
    }
    return channel;
}

unsigned value_in(unsigned long pixel, const Channel &channel)
{
    return static_cast<unsigned>((pixel & channel.mask) >> channel.shift);
}

unsigned expected_in(unsigned eight_bits, const Channel &channel)
{
    if (channel.width <= 8)
        return eight_bits >> (8 - channel.width);
    // A wider channel repeats the bits from the top: 8 bits v on 10 are
    // v << 2 | v >> 6, so 0xff stays the brightest.
    unsigned value = 0;
    for (int filled = 0; filled < channel.width; filled += 8)
        value = value << 8 | eight_bits;
    int bits = ((channel.width + 7) / 8) * 8;
    return value >> (bits - channel.width);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: check_window WINDOW-ID FRAME.png [X Y W H]\n");
        return 2;
    }
    Window window = std::strtoul(argv[1], nullptr, 0);

    png_image frame{};
    frame.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&frame, argv[2])) {
        std::fprintf(stderr, "check_window: cannot read %s\n", argv[2]);
        return 2;
    }
    frame.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(frame));
    if (!png_image_finish_read(&frame, nullptr, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "check_window: cannot decode %s\n", argv[2]);
        return 2;
    }
    int frame_width = static_cast<int>(frame.width), frame_height = static_cast<int>(frame.height);

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "check_window: cannot open the display\n");
        return 2;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "check_window: cannot read the window back\n");
        return 2;
    }
    int rx = 0, ry = 0, rw = attributes.width, rh = attributes.height;
    if (argc == 7) {
        rx = std::atoi(argv[3]);
        ry = std::atoi(argv[4]);
        rw = std::atoi(argv[5]);
        rh = std::atoi(argv[6]);
    }
    Channel red = channel_of(attributes.visual->red_mask);
    Channel green = channel_of(attributes.visual->green_mask);
    Channel blue = channel_of(attributes.visual->blue_mask);

    long wrong = 0;
    for (int y = 0; y < attributes.height; y++) {
        for (int x = 0; x < attributes.width; x++) {
            unsigned r = 0, g = 0, b = 0;
            if (x >= rx && x < rx + rw && y >= ry && y < ry + rh) {
                // The source pixel whose centre is nearest; a tie goes to the lower one.
                int sx = static_cast<int>(((2L * (x - rx) + 1) * frame_width - 1) / (2L * rw));
                int sy = static_cast<int>(((2L * (y - ry) + 1) * frame_height - 1) / (2L * rh));
                const uint8_t *source = &rgb[(static_cast<size_t>(sy) * frame_width + sx) * 3];
                r = source[0];
                g = source[1];
                b = source[2];
            }
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned want[3] = {expected_in(r, red), expected_in(g, green), expected_in(b, blue)};
            unsigned got[3] = {value_in(pixel, red), value_in(pixel, green), value_in(pixel, blue)};
            if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2]) {
                if (wrong < 5)
                    std::fprintf(stderr, "pixel (%d, %d): want %x/%x/%x, window has %x/%x/%x\n", x, y, want[0],
                                 want[1], want[2], got[0], got[1], got[2]);
                wrong++;
            }
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (wrong) {
        std::fprintf(stderr, "check_window: %ld of %d pixels differ\n", wrong,
                     attributes.width * attributes.height);
        return 1;
    }
    return 0;
}
