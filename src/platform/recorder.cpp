/*
 * Writes frames as numbered PNG files. The constructor makes the directory first, so that write()
 * can open files in it. write() brings the picture to 32-bit words in the rgb32() layout,
 * converting just when the format differs, and write_rgb_png() packs those words into three bytes
 * a pixel for libpng. Failures come out as Error.
 */
#include "recorder.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>
#include <sys/stat.h>

#include "pixels/convert.h"
#include "platform/error.h"

namespace {

void make_directories(const std::string &path)
{
    // For "/a/b" this makes "/a", then "/a/b": the search starts at 1 to skip a leading slash, and
    // the last round, where no slash is left, takes the whole path. EEXIST is accepted, so parents
    // that exist do no harm.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            throw Error("could not create directory " + part + ": " + std::strerror(errno));
        if (slash == std::string::npos)
            break;
    }
}

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};

} // namespace

void write_rgb_png(const std::string &path, const uint32_t *pixels, int width, int height, int pitch)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw Error("could not write " + path + ": " + std::strerror(errno));

    std::vector<png_byte> rows(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint32_t word = pixels[static_cast<size_t>(y) * pitch + x];
            png_byte *out = &rows[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<png_byte>(word >> 16);
            out[1] = static_cast<png_byte>(word >> 8);
            out[2] = static_cast<png_byte>(word);
        }
    std::vector<png_bytep> pointers(height);
    for (int y = 0; y < height; y++)
        pointers[y] = &rows[static_cast<size_t>(y) * width * 3];

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw Error("could not write " + path + ": out of memory");
    }
    // libpng reports an error by jumping back here. The file, rows and pointers are created before
    // this point, so the jump skips no destructor and the throw frees them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw Error("could not write " + path + ": " + std::strerror(errno));
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out a failure to write the last buffered bytes, which FileCloser would
    // ignore.
    if (std::fflush(file.get()) != 0)
        throw Error("could not write " + path + ": " + std::strerror(errno));
}

Recorder::Recorder(const std::string &directory) : directory(directory)
{
    make_directories(directory);
}

void Recorder::write(const void *pixels, int width, int height, int pitch, const Format &format)
{
    static const Format rgb = rgb32();
    std::vector<uint32_t> words;
    const uint32_t *source = static_cast<const uint32_t *>(pixels);
    // write_rgb_png() counts its pitch in words, while the pitch here is in bytes: 2560 becomes
    // 640.
    int words_per_row = pitch / 4;
    if (format.bits() != 32 || format.r() != rgb.r() || format.g() != rgb.g() || format.b() != rgb.b()) {
        words.resize(static_cast<size_t>(width) * height);
        convert_picture(pixels, width, height, pitch, format, Palette(), words.data(), width, height,
                        width * 4, rgb);
        source = words.data();
        words_per_row = width;
    }
    char name[32];
    // Counting up first gives the first frame the number 000001.
    std::snprintf(name, sizeof name, "/%06ld.png", ++frames);
    write_rgb_png(directory + name, source, width, height, words_per_row);
}
