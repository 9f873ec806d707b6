// Finds a recorded frame in a screenshot of a whole compositor output:
//   find_picture SCREENSHOT.png FRAME.png FACTOR
// Prints "X Y W H", where the frame lies with each of its pixels an exact
// FACTOR × FACTOR block of the very same colour, and exits 0; exits 1 when
// it is nowhere (a blurred, shifted, stale or missing picture).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <png.h>

namespace {

struct Picture {
    int width = 0, height = 0;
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
    for (uint32_t &pixel : picture.pixels)
        pixel &= 0xffffff;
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: find_picture SCREENSHOT.png FRAME.png FACTOR\n");
        return 2;
    }
    Picture shot, frame;
    if (!read_png(argv[1], shot) || !read_png(argv[2], frame))
        return 2;
    const int factor = std::atoi(argv[3]);
    if (factor < 1)
        return 2;
    const int width = frame.width * factor, height = frame.height * factor;
    for (int top = 0; top + height <= shot.height; top++)
        for (int left = 0; left + width <= shot.width; left++)
            if (shot.at(left, top) == frame.at(0, 0) && matches(shot, frame, factor, left, top)) {
                std::printf("%d %d %d %d\n", left, top, width, height);
                return 0;
            }
    std::fprintf(stderr, "find_picture: the frame at %d× is nowhere in the %d×%d screenshot\n", factor, shot.width,
                 shot.height);
    return 1;
}
