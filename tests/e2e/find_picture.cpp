// Finds one of a run's recorded frames in a screenshot of a whole
// compositor output:
//   find_picture [--black-around] [--opaque] SCREENSHOT.png FACTOR FRAME.png...
// Prints "FRAME X Y W H" for the first frame found, where it lies with each
// of its pixels an exact FACTOR × FACTOR block of the very same colour, and
// exits 0; exits 1 when none is anywhere (a blurred, shifted or missing
// picture). A FACTOR of WxH finds a frame shrunk to W × H instead, each
// pixel the one nearest sampling at its centre takes, or one beside it (so
// that any rounding of the sampling passes, but not a part of the picture
// cut off nor one stretched). With --black-around every pixel of the screenshot outside it
// must be black too (a window covering the output, the picture centred).
// With --opaque every pixel's alpha must be 0xff: a buffer's XRGB8888
// padding byte, which some compositors take for alpha.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

namespace {

struct Picture {
    int width = 0, height = 0;
    bool opaque = true;           // every alpha 0xff
    std::vector<uint32_t> pixels; // 0xRRGGBB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool read_png(const char *path, Picture &picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "find_picture: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "find_picture: %s: %s\n", path, image.message);
        return false;
    }
    for (uint32_t &pixel : picture.pixels) {
        picture.opaque = picture.opaque && pixel >> 24 == 0xff;
        pixel &= 0xffffff;
    }
    return true;
}

bool matches(const Picture &shot, const Picture &frame, int factor, int left, int top)
{
    for (int y = 0; y < frame.height * factor; y++)
        for (int x = 0; x < frame.width * factor; x++)
            if (shot.at(left + x, top + y) != frame.at(x / factor, y / factor))
                return false;
    return true;
}

// Whether the W × H rectangle at left, top is the frame shrunk to it.
bool matches_shrunk(const Picture &shot, const Picture &frame, int w, int h, int left, int top)
{
    for (int y = 0; y < h; y++) {
        const int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * frame.height / (2 * h));
        for (int x = 0; x < w; x++) {
            const int sx = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * frame.width / (2 * w));
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; dy++)
                for (int dx = -1; dx <= 1 && !near; dx++) {
                    const int fx = sx + dx, fy = sy + dy;
                    near = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height &&
                           shot.at(left + x, top + y) == frame.at(fx, fy);
                }
            if (!near)
                return false;
        }
    }
    return true;
}

bool black_outside(const Picture &shot, int left, int top, int width, int height)
{
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++)
            if ((x < left || x >= left + width || y < top || y >= top + height) && shot.at(x, y) != 0)
                return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    bool black_around = false, opaque = false;
    for (; first < argc && !std::strncmp(argv[first], "--", 2); first++) {
        if (!std::strcmp(argv[first], "--black-around"))
            black_around = true;
        else if (!std::strcmp(argv[first], "--opaque"))
            opaque = true;
        else
            first = argc;
    }
    if (argc < first + 3) {
        std::fprintf(stderr,
                     "usage: find_picture [--black-around] [--opaque] SCREENSHOT.png FACTOR FRAME.png...\n");
        return 2;
    }
    Picture shot;
    if (!read_png(argv[first], shot))
        return 2;
    if (opaque && !shot.opaque) {
        std::fprintf(stderr, "find_picture: %s has pixels whose alpha is not 0xff\n", argv[first]);
        return 1;
    }
    int factor = 0, shrunk_width = 0, shrunk_height = 0;
    const bool shrunk = std::sscanf(argv[first + 1], "%dx%d", &shrunk_width, &shrunk_height) == 2;
    if (shrunk ? shrunk_width < 1 || shrunk_height < 1 : (factor = std::atoi(argv[first + 1])) < 1)
        return 2;
    for (int i = first + 2; i < argc; i++) {
        Picture frame;
        if (!read_png(argv[i], frame))
            return 2;
        const int width = shrunk ? shrunk_width : frame.width * factor;
        const int height = shrunk ? shrunk_height : frame.height * factor;
        for (int top = 0; top + height <= shot.height; top++)
            for (int left = 0; left + width <= shot.width; left++) {
                if (shrunk ? !matches_shrunk(shot, frame, width, height, left, top)
                           : shot.at(left, top) != frame.at(0, 0) || !matches(shot, frame, factor, left, top))
                    continue;
                if (black_around && !black_outside(shot, left, top, width, height)) {
                    std::fprintf(stderr, "find_picture: %s is there, but not on black\n", argv[i]);
                    return 1;
                }
                std::printf("%s %d %d %d %d\n", argv[i], left, top, width, height);
                return 0;
            }
    }
    std::fprintf(stderr, "find_picture: no frame at %s is in the %d×%d screenshot\n", argv[first + 1], shot.width,
                 shot.height);
    return 1;
}
