#include "pixels/convert.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#ifndef DORBO3_WITHOUT_PIXMAN
#include <pixman.h>
#endif

#include "platform/error.h"
#ifndef DORBO3_WITHOUT_PIXMAN
#include "pixels/pixman_format.h"
#endif
#include "pixels/rows.h"

#ifdef DORBO3_WITHOUT_PIXMAN
namespace {
// The page is built without pixman (platform/web/web.cmake): what only
// pixman converts is refused there with the error of a pair nobody
// converts. A format's code is then just its size, all the checks before
// that point ask of it.
using pixman_format_code_t = int;
constexpr pixman_format_code_t PIXMAN_x8r8g8b8 = 32;
pixman_format_code_t pixman_code_of(const Format &format) { return format.indexed() ? 0 : format.bits(); }
} // namespace
#endif

// pixman's 24- and 16-bit layouts are native-endian words, as are ours.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel layouts assume a little-endian machine");

namespace {

// The 16.16 step of the stretching rule; never 0 for sizes that fit an int.
uint32_t stretch_step(int source, int destination)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(source) << 16) / static_cast<uint64_t>(destination));
}

// Source index of every destination index, by the rule above.
std::unique_ptr<int[]> stretch_table(int source, int destination)
{
    std::unique_ptr<int[]> table(new (std::nothrow) int[destination]);
    if (!table)
        throw Error(conversion_failure);
    uint64_t step = stretch_step(source, destination);
    for (int i = 0; i < destination; i++)
        table[i] = static_cast<int>((static_cast<uint64_t>(i) * step) >> 16);
    return table;
}

template <typename Pixel>
void stretch_rows(const uint8_t *source, int source_pitch, uint8_t *destination, int width, int height, int pitch,
                  const int *columns, const int *rows)
{
    for (int y = 0; y < height; y++) {
        const auto *in = reinterpret_cast<const Pixel *>(source + static_cast<size_t>(rows[y]) * source_pitch);
        auto *out = reinterpret_cast<Pixel *>(destination + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < width; x++)
            out[x] = in[columns[x]];
    }
}

struct Three {
    uint8_t b[3];
};

// Every pixel copied unchanged, all of its bits; stretched where the sizes differ.
void copy_pixels(const uint8_t *source, int source_width, int source_height, int source_pitch,
                 uint8_t *destination, int width, int height, int pitch, int bytes)
{
    if (source_width == width && source_height == height) {
        // Rows without gaps are one copy, the way the console takes a frame.
        copy_rows(source, source_pitch, destination, pitch, static_cast<size_t>(width) * bytes, height);
        return;
    }
    std::unique_ptr<int[]> columns = stretch_table(source_width, width);
    std::unique_ptr<int[]> rows = stretch_table(source_height, height);
    // Rows and pitches of arbitrary alignment: the byte-sized pixel types
    // below are read through memcpy-free copies only where aligned.
    bool aligned = (reinterpret_cast<uintptr_t>(source) | reinterpret_cast<uintptr_t>(destination) |
                    static_cast<uintptr_t>(source_pitch) | static_cast<uintptr_t>(pitch)) %
                       static_cast<uintptr_t>(bytes == 3 ? 1 : bytes) ==
                   0;
    if (!aligned) {
        for (int y = 0; y < height; y++) {
            const uint8_t *in = source + static_cast<size_t>(rows[y]) * source_pitch;
            uint8_t *out = destination + static_cast<size_t>(y) * pitch;
            for (int x = 0; x < width; x++)
                std::memcpy(out + static_cast<size_t>(x) * bytes, in + static_cast<size_t>(columns[x]) * bytes,
                            bytes);
        }
        return;
    }
    switch (bytes) {
    case 1:
        stretch_rows<uint8_t>(source, source_pitch, destination, width, height, pitch, columns.get(), rows.get());
        break;
    case 2:
        stretch_rows<uint16_t>(source, source_pitch, destination, width, height, pitch, columns.get(),
                               rows.get());
        break;
    case 3:
        stretch_rows<Three>(source, source_pitch, destination, width, height, pitch, columns.get(), rows.get());
        break;
    default:
        stretch_rows<uint32_t>(source, source_pitch, destination, width, height, pitch, columns.get(),
                               rows.get());
        break;
    }
}

#ifndef DORBO3_WITHOUT_PIXMAN
// Equal sizes, different direct formats: pixman converts every pixel.
void convert_pixels(const uint8_t *source, int source_pitch, pixman_format_code_t source_code,
                    uint8_t *destination, int width, int height, int pitch, pixman_format_code_t destination_code,
                    const Format &destination_format)
{
    StagedRows in = rows_to_read(source, source_pitch, width, height, PIXMAN_FORMAT_BPP(source_code) / 8);
    int bytes = PIXMAN_FORMAT_BPP(destination_code) / 8;
    StagedRows out = rows_to_write(destination, pitch, width, height, bytes, 0, 0, width, height);

    PixmanImage from(
        pixman_image_create_bits(source_code, width, height, reinterpret_cast<uint32_t *>(in.pixels), in.pitch));
    PixmanImage to(pixman_image_create_bits(destination_code, width, height,
                                            reinterpret_cast<uint32_t *>(out.pixels), out.pitch));
    if (!from || !to)
        throw Error(conversion_failure);
    pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0, width, height);

    // pixman may set the unused byte of an x8r8g8b8-like word; the pixel
    // format promises that those bits are 0.
    if (bytes == 4) {
        uint32_t used =
            destination_format.r() | destination_format.g() | destination_format.b() | destination_format.a();
        if (used != 0xffffffffu)
            for (int y = 0; y < height; y++) {
                auto *row = reinterpret_cast<uint32_t *>(out.pixels + static_cast<size_t>(y) * out.pitch);
                for (int x = 0; x < width; x++)
                    row[x] &= used;
            }
    }

    rows_written(out);
}

#else
void convert_pixels(const uint8_t *, int, pixman_format_code_t, uint8_t *, int, int, int, pixman_format_code_t,
                    const Format &)
{
    throw Error(unsupported_conversion);
}
#endif

} // namespace

void convert_picture(const void *source, int source_width, int source_height, int source_pitch,
                     const Format &source_format, const Palette &palette, void *destination, int width,
                     int height, int pitch, const Format &destination_format)
{
    if (!source || !destination || source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0)
        throw Error(conversion_failure);
    const auto *in = static_cast<const uint8_t *>(source);
    auto *out = static_cast<uint8_t *>(destination);

    if (source_format == destination_format) {
        if (source_format.bits() == 0)
            throw Error(unsupported_conversion);
        copy_pixels(in, source_width, source_height, source_pitch, out, width, height, pitch,
                    destination_format.bytes());
        return;
    }

    pixman_format_code_t destination_code = pixman_code_of(destination_format);
    pixman_format_code_t source_code = source_format.indexed() ? PIXMAN_x8r8g8b8 : pixman_code_of(source_format);
    if (!destination_code || !source_code)
        throw Error(unsupported_conversion);
    bool stretch = source_width != width || source_height != height;
    if (stretch && source_format.bits() == 24)
        throw Error(conversion_failure);

    // An indexed picture becomes 0x00RRGGBB words through its palette,
    // stretched on the way: only the destination's size is ever expanded, so
    // a huge picture shrunk onto a small surface costs no more than the surface.
    if (source_format.indexed()) {
        std::unique_ptr<int[]> columns = stretch_table(source_width, width);
        std::unique_ptr<int[]> rows = stretch_table(source_height, height);
        AlignedRows expanded(width, height, 4);
        const uint32_t *entries = palette.data();
        for (int y = 0; y < height; y++) {
            const uint8_t *row = in + static_cast<size_t>(rows[y]) * source_pitch;
            uint32_t *words = expanded.words.get() + static_cast<size_t>(y) * (expanded.pitch / 4);
            for (int x = 0; x < width; x++)
                words[x] = entries[row[columns[x]]];
        }
        if (rgb32() == destination_format)
            copy_pixels(expanded.bytes(), width, height, expanded.pitch, out, width, height, pitch, 4);
        else
            convert_pixels(expanded.bytes(), expanded.pitch, PIXMAN_x8r8g8b8, out, width, height, pitch,
                           destination_code, destination_format);
        return;
    }

    // Packed 24-bit pixels widened into words of the same channels, the
    // unused byte 0 (every picture file's case): three loads a pixel, where
    // pixman would go through its general fetch and store.
    if (!stretch && source_format.bits() == 24 && destination_format.bits() == 32 &&
        source_format.r() == destination_format.r() && source_format.g() == destination_format.g() &&
        source_format.b() == destination_format.b() && destination_format.a() == 0 &&
        (source_format.r() | source_format.g() | source_format.b()) == 0xffffffu) {
        for (int y = 0; y < height; y++) {
            const uint8_t *row = in + static_cast<size_t>(y) * source_pitch;
            uint8_t *words = out + static_cast<size_t>(y) * pitch;
            // Four bytes read where a fourth is there to read, the last
            // pixel of the row by its three.
            int x = 0;
            for (; x < width - 1; x++) {
                uint32_t word;
                std::memcpy(&word, row + 3 * x, 4);
                word &= 0xffffffu;
                std::memcpy(words + static_cast<size_t>(x) * 4, &word, 4);
            }
            uint32_t last = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
            std::memcpy(words + static_cast<size_t>(x) * 4, &last, 4);
        }
        return;
    }

    // Stretch in the source's format first, then convert at equal sizes.
    std::unique_ptr<AlignedRows> stretched;
    if (stretch) {
        int bytes = source_format.bytes();
        stretched.reset(new AlignedRows(width, height, bytes));
        copy_pixels(in, source_width, source_height, source_pitch, stretched->bytes(), width, height,
                    stretched->pitch, bytes);
        in = stretched->bytes();
        source_pitch = stretched->pitch;
    }
    convert_pixels(in, source_pitch, source_code, out, width, height, pitch, destination_code,
                   destination_format);
}
