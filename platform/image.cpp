#include "platform/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <png.h>

#include "files.h"
#include "platform/error.h"
#include "png_failure.h"
#include "pages.h"

namespace {

// Pictures larger than this are refused before their pixels are allocated,
// so a forged header cannot ask for terabytes.
constexpr png_uint_32 max_side = 16384;
constexpr size_t max_pixel_bytes = size_t(256) << 20;

// Everything one decode holds. libpng leaves a failing call by longjmp,
// which skips C++ destructors in the frames it crosses, so whatever is
// acquired after setjmp lives here, in an object that outlives the jump and
// releases it all in its own destructor.
struct Decoder {
    std::FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    unsigned char *pixels = nullptr;
    png_bytep *rows = nullptr;
    PngFailure failure; // libpng's reason, for the damaged-file message
    // libpng's and zlib's working memory is the same few blocks for every picture.
    ScratchHold scratch;

    Decoder() = default;
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;
    ~Decoder()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
        delete[] rows;
        delete[] pixels;
        if (file)
            std::fclose(file);
    }
};

// The picture as the image keeps it, filled in by decode().
struct Picture {
    png_uint_32 width = 0, height = 0;
    int bytes = 0;
    bool indexed = false;
    bool in_place = false; // decoded straight into the surface offered
    uint32_t palette[256] = {};
};

// The pixels of `surface` when a truecolour picture of this size may be
// decoded straight into them, as 32-bit words: into the 0x00RRGGBB format
// the 24-bit picture converts with its top byte 0, which is what the filler
// gives, and the 32-bit one (alpha on top) is that format already, copied
// unchanged. A surface that holds anything yet must not see a picture that
// may still fail half-way, so only a new one qualifies: `unwritten` is its
// pixels while nothing has been written into it, otherwise null.
unsigned char *in_place_pixels(Surface *surface, unsigned char *unwritten, png_uint_32 width, png_uint_32 height)
{
    if (!surface || png_uint_32(surface->width()) != width || png_uint_32(surface->height()) != height ||
        surface->format() != rgb32() || size_t(surface->pitch()) != size_t(width) * 4)
        return nullptr;
    return unwritten;
}

enum class Outcome { done, damaged, greyscale, too_large, no_memory };

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    auto *decoder = static_cast<Decoder *>(png_get_mem_ptr(png));
    if (void *block = decoder ? decoder->scratch.allocate(size) : nullptr)
        return block;
    return std::malloc(size);
}

// A block of the scratch is given back with all of it when the decode ends.
void release(png_structp, png_voidp block)
{
    if (!ScratchHold::owns(block))
        std::free(block);
}

// Drives libpng through one whole picture, into `in_place` where
// in_place_pixels() allows, otherwise into pixels of its own. No object with
// a destructor may be alive in this frame across a libpng call: a longjmp
// lands back in the setjmp below, and everything it has to release is held
// by the decoder.
Outcome decode(Decoder &decoder, Picture &picture, Surface *in_place, unsigned char *unwritten)
{
    if (setjmp(png_jmpbuf(decoder.png)))
        return Outcome::damaged;

    png_init_io(decoder.png, decoder.file);
    png_set_sig_bytes(decoder.png, 8);

    // The size is checked below with a clear message; libpng's own limit
    // would only say "Invalid IHDR data".
    png_set_user_limits(decoder.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Text, colour profiles and every other chunk but the header, palette,
    // transparency, pixel data and end play no part in the picture. Decoded,
    // a few kilobytes of compressed text can ask for gigabytes and seconds;
    // passed over, a chunk costs its checksum, so any file costs about as
    // much as reading it.
    png_set_keep_unknown_chunks(decoder.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // A damaged file is refused whole: a bad CRC, even in a chunk passed
    // over, is an error, not something to skip with a warning.
    png_set_crc_action(decoder.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(decoder.png, 0);
    // An index past the palette takes the entry 0 that the palette holds
    // there, as other decoders do; it is not a reason to refuse the file.
    png_set_check_for_invalid_index(decoder.png, 0);

    png_read_info(decoder.png, decoder.info);

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(decoder.png, decoder.info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr,
                 nullptr);

    int samples = 0;
    switch (colour_type) {
    case PNG_COLOR_TYPE_RGB:
        samples = 3;
        png_set_bgr(decoder.png);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        samples = 4;
        png_set_bgr(decoder.png);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        samples = 1;
        picture.indexed = true;
        break;
    default:
        return Outcome::greyscale;
    }
    // tRNS is left alone: truecolour stays 24-bit and indexed stays indexed,
    // since the formats have no place for a transparency that came that way.
    if (bit_depth == 16)
        png_set_scale_16(decoder.png);
    if (bit_depth < 8)
        png_set_packing(decoder.png);
    png_set_interlace_handling(decoder.png);

    if (width > max_side || height > max_side || size_t(width) * height * samples > max_pixel_bytes)
        return Outcome::too_large;

    unsigned char *destination = picture.indexed ? nullptr : in_place_pixels(in_place, unwritten, width, height);
    if (destination && samples == 3)
        png_set_filler(decoder.png, 0, PNG_FILLER_AFTER);

    png_read_update_info(decoder.png, decoder.info);

    size_t pitch = size_t(width) * (destination ? 4 : samples);
    if (png_get_rowbytes(decoder.png, decoder.info) != pitch)
        png_error(decoder.png, "unexpected row length after the transformations");

    if (picture.indexed) {
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(decoder.png, decoder.info, &colours, &count) != PNG_INFO_PLTE)
            png_error(decoder.png, "indexed-colour file without a palette");
        for (int i = 0; i < count && i < 256; i++)
            picture.palette[i] =
                uint32_t(colours[i].red) << 16 | uint32_t(colours[i].green) << 8 | colours[i].blue;
    }

    if (!destination) {
        decoder.pixels = new_block_written_whole(pitch * height);
        destination = decoder.pixels;
    }
    decoder.rows = new (std::nothrow) png_bytep[height];
    if (!destination || !decoder.rows)
        return Outcome::no_memory;
    for (png_uint_32 y = 0; y < height; y++)
        decoder.rows[y] = destination + y * pitch;

    png_read_image(decoder.png, decoder.rows);
    png_read_end(decoder.png, decoder.end);

    picture.width = width;
    picture.height = height;
    picture.bytes = samples;
    picture.in_place = destination != decoder.pixels;
    return Outcome::done;
}

// Opens the file for decoding; a FIFO or a device is refused, not waited on.
void open_file(const char *filename, Decoder &decoder)
{
    OpenedFile opened = open_file_to_read(filename);
    if (opened.not_a_file)
        throw Error(std::string("Titan error - Not a regular file (") + opened.not_a_file + ")");
    FileDescriptor file(opened.fd);
    if (file.fd < 0)
        throw Error("Titan error - File does not exist");
    // A directory opens, but holds no signature to read.
    if (opened.directory)
        throw Error("Titan - Unsupported file format");
    decoder.file = fdopen(file.fd, "rb");
    if (!decoder.file)
        throw Error("Titan error - File does not exist");
    file.fd = -1; // the stream has it now
}

// Reads the whole file, into `in_place` where decode() may; throws Error.
void read(const char *filename, Decoder &decoder, Picture &picture, Surface *in_place, unsigned char *unwritten)
{
    open_file(filename, decoder);

    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, decoder.file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        throw Error("Titan - Unsupported file format");

    decoder.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &decoder.failure, keep_png_failure,
                                           ignore_png_warning, &decoder, allocate, release);
    if (decoder.png)
        decoder.info = png_create_info_struct(decoder.png);
    if (decoder.info)
        decoder.end = png_create_info_struct(decoder.png);
    if (!decoder.end)
        throw Error("Titan error - Could not allocate PNG structures");

    switch (decode(decoder, picture, in_place, unwritten)) {
    case Outcome::done:
        break;
    case Outcome::damaged:
        throw Error("Titan error - Damaged PNG file: " + decoder.failure.text());
    case Outcome::greyscale:
        throw Error("Titan error - Gray scale PNG files not supported yet");
    case Outcome::too_large:
        throw Error("Titan error - Picture too large (at most 16384 x 16384 pixels and 256 MiB)");
    case Outcome::no_memory:
        throw Error("Titan error - Could not allocate the picture's pixels");
    }
}

} // namespace

Image::Image(const char *filename) : Image(filename, nullptr) {}

Image::Image(const char *filename, Surface *in_place)
{
    Decoder decoder;
    Picture picture;
    read(filename, decoder, picture, in_place, in_place ? in_place->unwritten_pixels() : nullptr);
    if (picture.in_place) {
        in_place->filled();
        in_place_ = true;
        return;
    }
    width_ = static_cast<int>(picture.width);
    height_ = static_cast<int>(picture.height);
    pitch_ = width_ * picture.bytes;
    indexed_ = picture.indexed;
    if (picture.indexed) {
        format_ = Format(8);
        palette_.load(picture.palette);
    } else if (picture.bytes == 3) {
        format_ = Format(24, 0xff0000, 0xff00, 0xff, 0);
    } else {
        format_ = rgb32();
    }
    pixels_.reset(decoder.pixels);
    decoder.pixels = nullptr;
}

void Image::decode_into(const char *filename, Surface &surface)
{
    Image image(filename, &surface);
    if (!image.in_place_)
        image.copy(surface);
}

Image::~Image() = default;

void Image::copy(BaseSurface &surface) const
{
    surface.load(pixels_.get(), width_, height_, pitch_, format_, palette_);
    if (indexed_)
        surface.palette(palette_);
}
