// One start-up in a process of its own, timed from inside: either the
// demo's (its frame, the thirteen pictures and every record, in the order
// the program makes them) or libpng decoding the same files into memory
// from malloc, as a plain program would. Prints the microseconds it took;
// startup_bench runs it once for each iteration.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <png.h>

#include "assets.h"
#include "platform/format.h"
#include "graph.h"
#include "platform/surface.h"

namespace {

const char *const files[] = {"neige.color.png", "neige.shadow.png", "fly_spr_col.png", "fly_spr_sdw.png",
                             "rond.color.png",  "rond.shadow.png",  "coat_up.png",     "coat.png",
                             "coat_sdw.png",    "rock.png",         "sang1.png",       "sang2.png",
                             "sang3.png"};

void demo()
{
    const Format format = rgb32();
    Surface surface(320, 200, format);
    std::unique_ptr<Assets> assets(new Assets);
    build_assets(*assets, format);
    Surface rock(320, 150, format);
    loadpng("rock.png", rock, format);
    Surface sang(320, 200, format);
    for (const char *file : {"sang1.png", "sang2.png", "sang3.png"})
        loadpng(file, sang, format);
    freetiles(assets->objptr3);
}

bool decode()
{
    for (const char *file : files) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, file))
            return false;
        image.format = PNG_FORMAT_RGB;
        void *pixels = std::malloc(PNG_IMAGE_SIZE(image));
        bool decoded = pixels && png_image_finish_read(&image, nullptr, pixels, 0, nullptr);
        // Keeps the compiler from dropping a buffer nobody reads.
        __asm__ volatile("" : : "r"(pixels) : "memory");
        std::free(pixels);
        if (!decoded) {
            png_image_free(&image);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool demo_mode = argc == 2 && std::strcmp(argv[1], "demo") == 0;
    if (!demo_mode && !(argc == 2 && std::strcmp(argv[1], "decode") == 0)) {
        std::fprintf(stderr, "usage: startup_probe demo|decode\n");
        return 2;
    }
    if (chdir(DORBO3_DATA_DIR) != 0) {
        std::perror(DORBO3_DATA_DIR);
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    if (demo_mode) {
        try {
            demo();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    } else if (!decode()) {
        std::fprintf(stderr, "libpng could not decode the pictures\n");
        return 1;
    }
    std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", took.count());
    return 0;
}
