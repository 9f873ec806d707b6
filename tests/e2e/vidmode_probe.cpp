// Reads back what a full-screen program did to the X server, from a second client.
//   vidmode_probe mode            prints the video mode in use, WIDTHxHEIGHT
//   vidmode_probe wait MODE SECS  waits until MODE is in use; exit 1 if it never is
//   vidmode_probe pixel X Y       prints the root window's pixel at (X, Y) as 0xRRGGBB
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>

namespace {

std::string current_mode(Display *display)
{
    int dotclock = 0;
    XF86VidModeModeLine line;
    std::memset(&line, 0, sizeof line);
    if (!XF86VidModeGetModeLine(display, DefaultScreen(display), &dotclock, &line))
        return "unknown";
    if (line.privsize > 0 && line.c_private)
        XFree(line.c_private);
    return std::to_string(line.hdisplay) + "x" + std::to_string(line.vdisplay);
}

} // namespace

int main(int argc, char **argv)
{
    // Closed on every way out, so that a leak checker sees nothing left over.
    std::unique_ptr<Display, int (*)(Display *)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    Display *display = connection.get();
    if (!display) {
        std::fprintf(stderr, "vidmode_probe: cannot open the display\n");
        return 2;
    }
    if (argc == 2 && !std::strcmp(argv[1], "mode")) {
        std::printf("%s\n", current_mode(display).c_str());
        return 0;
    }
    if (argc == 4 && !std::strcmp(argv[1], "wait")) {
        int tenths = std::atoi(argv[3]) * 10;
        for (int i = 0; i <= tenths; i++) {
            if (current_mode(display) == argv[2])
                return 0;
            usleep(100000);
        }
        std::fprintf(stderr, "vidmode_probe: mode is %s, not %s\n", current_mode(display).c_str(), argv[2]);
        return 1;
    }
    if (argc == 4 && !std::strcmp(argv[1], "pixel")) {
        XImage *image = XGetImage(display, DefaultRootWindow(display), std::atoi(argv[2]), std::atoi(argv[3]), 1,
                                  1, AllPlanes, ZPixmap);
        if (!image)
            return 1;
        std::printf("0x%06lx\n", XGetPixel(image, 0, 0) & 0xffffff);
        XDestroyImage(image);
        return 0;
    }
    std::fprintf(stderr, "usage: vidmode_probe mode | wait MODE SECS | pixel X Y\n");
    return 2;
}
