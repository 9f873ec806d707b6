#include "recorder.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"
#include "pixels/convert.h"
#include "platform/error.h"
#include "png_failure.h"
#include "printable.h"

namespace {

void make_directories(const std::string &path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            throw Error("could not create directory " + printable(part) + ": " + std::strerror(errno));
        if (slash == std::string::npos)
            break;
    }
}

// NNNNNN.png, six digits or more: what write() names its frames.
bool is_frame_file(const char *name)
{
    size_t digits = std::strspn(name, "0123456789");
    return digits >= 6 && std::strcmp(name + digits, ".png") == 0;
}

// Another run holding the lock is refused. Where the file system keeps no
// such locks (some network ones), the folder is used without one, as before.
int lock_folder(const std::string &directory)
{
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error("could not open record folder " + printable(directory) + ": " + std::strerror(errno));
    int result;
    while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0 && errno == EWOULDBLOCK) {
        close(fd);
        throw Error("record folder " + printable(directory) +
                    " is being recorded into by another run; record into another folder");
    }
    return fd;
}

void refuse_earlier_frames(const std::string &directory)
{
    DIR *dir = opendir(directory.c_str());
    if (!dir)
        throw Error("could not open record folder " + printable(directory) + ": " + std::strerror(errno));
    bool frames = false;
    while (dirent *entry = readdir(dir))
        if ((frames = is_frame_file(entry->d_name)))
            break;
    closedir(dir);
    if (frames)
        throw Error("record folder " + printable(directory) +
                    " already holds frame files; record into an empty or new one");
}

// One PNG made in memory. libpng leaves a failing call by longjmp, which
// skips C++ destructors in the frames it crosses, so everything acquired
// after setjmp lives here and is released by this object's destructor.
struct Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char> bytes;
    PngFailure failure;

    Encoder() = default;
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;
    ~Encoder()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void on_write(png_structp png, png_bytep data, png_size_t length)
{
    auto *encoder = static_cast<Encoder *>(png_get_io_ptr(png));
    bool stored = true;
    try {
        encoder->bytes.insert(encoder->bytes.end(), data, data + length);
    } catch (const std::bad_alloc &) {
        stored = false;
    }
    if (!stored)
        png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// No object with a destructor may be alive in this frame across a libpng
// call: a longjmp lands back in the setjmp below.
bool encode(Encoder &encoder, png_bytep *rows, int width, int height)
{
    if (setjmp(png_jmpbuf(encoder.png)))
        return false;
    png_set_write_fn(encoder.png, &encoder, on_write, flush_nothing);
    png_set_compression_level(encoder.png, 1);
    png_set_IHDR(encoder.png, encoder.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(encoder.png, encoder.info, rows);
    png_write_png(encoder.png, encoder.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// `bytes` as the file `path`, whole or not at all: written under a hidden
// temporary name in the same folder and renamed over `path` once complete.
// Returns 0, or the errno of the failure, with the temporary file gone.
int write_whole(const std::string &path, const std::vector<unsigned char> &bytes)
{
    size_t slash = path.rfind('/');
    std::string temporary = slash == std::string::npos
                                ? "." + path + ".part"
                                : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".part";
    InterruptWatch::writing(temporary.c_str());
    // One left by a run that was killed outright.
    unlink(temporary.c_str());
    int error = 0;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        error = errno;
    for (size_t done = 0; fd >= 0 && !error && done < bytes.size();) {
        ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno != EINTR)
            error = errno;
        else if (count == 0)
            error = ENOSPC;
        else if (count > 0)
            done += static_cast<size_t>(count);
    }
    if (fd >= 0 && close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        unlink(temporary.c_str());
    InterruptWatch::writing(nullptr);
    return error;
}

// An 8-bit RGB PNG from 0x00RRGGBB words, `pitch` words per row, written to
// `path` as a whole or not at all; the error names `path`.
void write_rgb_png(const std::string &path, const uint32_t *pixels, int width, int height, int pitch)
{
    std::vector<png_byte> samples(static_cast<size_t>(width) * height * 3);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; y++) {
        png_byte *out = &samples[static_cast<size_t>(y) * width * 3];
        rows[y] = out;
        for (int x = 0; x < width; x++, out += 3) {
            uint32_t word = pixels[static_cast<size_t>(y) * pitch + x];
            out[0] = static_cast<png_byte>(word >> 16);
            out[1] = static_cast<png_byte>(word >> 8);
            out[2] = static_cast<png_byte>(word);
        }
    }

    Encoder encoder;
    encoder.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoder.failure, keep_png_failure, ignore_png_warning);
    if (encoder.png)
        encoder.info = png_create_info_struct(encoder.png);
    if (!encoder.info)
        throw Error("could not write " + printable(path) + ": out of memory");
    if (!encode(encoder, rows.data(), width, height))
        throw Error("could not write " + printable(path) + ": " + encoder.failure.text());
    if (int error = write_whole(path, encoder.bytes))
        throw Error("could not write " + printable(path) + ": " + std::strerror(error));
}

} // namespace

Recorder::Recorder(const std::string &directory) : directory(directory)
{
    make_directories(directory);
    // Locked before it is looked into: of two runs started together, the
    // second cannot find the folder still empty and go on.
    lock = lock_folder(directory);
    try {
        refuse_earlier_frames(directory);
    } catch (...) {
        close(lock);
        throw;
    }
}

Recorder::~Recorder()
{
    if (lock >= 0)
        close(lock);
}

void Recorder::write(const void *pixels, int width, int height, int pitch, const Format &format)
{
    static const Format rgb = rgb32();
    std::vector<uint32_t> words;
    const uint32_t *source = static_cast<const uint32_t *>(pixels);
    int words_per_row = pitch / 4;
    if (format.bits() != 32 || format.r() != rgb.r() || format.g() != rgb.g() || format.b() != rgb.b()) {
        words.resize(static_cast<size_t>(width) * height);
        convert_picture(pixels, width, height, pitch, format, Palette(), words.data(), width, height, width * 4,
                        rgb);
        source = words.data();
        words_per_row = width;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.png", ++frames);
    write_rgb_png(directory + name, source, width, height, words_per_row);
}
