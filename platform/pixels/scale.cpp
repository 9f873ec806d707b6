#include "pixels/scale.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <pixman.h>

#include "platform/error.h"
#include "pixels/channel_tables.h"
#include "pixels/pixman_format.h"
#include "pixels/rows.h"

namespace {

// One row with each pixel repeated `scale` times.
inline void widen_by(const uint32_t *in, int width, int scale, uint32_t *out)
{
    for (int x = 0; x < width; x++)
        for (int i = 0; i < scale; i++)
            out[x * scale + i] = in[x];
}

// The usual scales get a loop the compiler can unroll.
template <int Scale>
void widen(const uint32_t *in, int width, uint32_t *out)
{
    widen_by(in, width, Scale, out);
}

#ifdef __SSE2__
// The same four pixels at a time, every store a whole vector: the compiler
// makes one store per pixel of the loop above, and at 3× the widening alone
// costs as much as copying the row twice. SSE2 is part of every x86-64.
template <>
void widen<2>(const uint32_t *in, int width, uint32_t *out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        auto *to = reinterpret_cast<__m128i *>(out + 2 * x);
        _mm_storeu_si128(to, _mm_unpacklo_epi32(four, four));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi32(four, four));
    }
    for (; x < width; x++)
        out[2 * x] = out[2 * x + 1] = in[x];
}

template <>
void widen<3>(const uint32_t *in, int width, uint32_t *out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        auto *to = reinterpret_cast<__m128i *>(out + 3 * x);
        _mm_storeu_si128(to, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128(to + 1, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128(to + 2, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
    }
    for (; x < width; x++)
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
}

template <>
void widen<4>(const uint32_t *in, int width, uint32_t *out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        auto *to = reinterpret_cast<__m128i *>(out + 4 * x);
        _mm_storeu_si128(to, _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 0, 0, 0)));
        _mm_storeu_si128(to + 1, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_storeu_si128(to + 2, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_storeu_si128(to + 3, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 3)));
    }
    for (; x < width; x++)
        out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = out[4 * x + 3] = in[x];
}
#endif

// Each pixel of a 32-bit picture as a scale × scale block: the first row of
// each band widened in place, then copied under itself. This is what nearest
// sampling at pixel centres gives for a whole-number scale, without the
// per-pixel sampling. Plain stores on purpose: the server reads the image
// right after, and finds it in the cache; streamed past the cache, it has to
// come back from memory, which costs the server more than the stores save.
void replicate(const void *pixels, int width, int height, int pitch, int scale, char *target, int target_pitch)
{
    size_t row_bytes = static_cast<size_t>(width) * scale * 4;
    for (int y = 0; y < height; y++) {
        const auto *in = reinterpret_cast<const uint32_t *>(static_cast<const char *>(pixels) +
                                                            static_cast<size_t>(y) * pitch);
        char *first = target + static_cast<size_t>(y) * scale * target_pitch;
        auto *out = reinterpret_cast<uint32_t *>(first);
        switch (scale) {
        case 1:
            std::memcpy(out, in, row_bytes);
            break;
        case 2:
            widen<2>(in, width, out);
            break;
        case 3:
            widen<3>(in, width, out);
            break;
        case 4:
            widen<4>(in, width, out);
            break;
        default:
            widen_by(in, width, scale, out);
        }
        for (int copy = 1; copy < scale; copy++)
            std::memcpy(first + static_cast<size_t>(copy) * target_pitch, first, row_bytes);
    }
}

void pixman_scale(const void *source, int source_width, int source_height, int source_pitch,
                  const Format &source_format, void *destination, int destination_width, int destination_height,
                  int destination_pitch, const Format &destination_format, int x, int y, int w, int h)
{
    pixman_format_code_t from = pixman_code_of(source_format);
    pixman_format_code_t to = pixman_code_of(destination_format);
    if (!from || !to)
        throw Error(unsupported_conversion);
    if (source_width <= 0 || source_height <= 0 || w <= 0 || h <= 0 || x < 0 || y < 0 ||
        x + w > destination_width || y + h > destination_height)
        throw Error(conversion_failure);

    StagedRows in = rows_to_read(source, source_pitch, source_width, source_height, source_format.bytes());
    StagedRows out = rows_to_write(destination, destination_pitch, destination_width, destination_height,
                                   destination_format.bytes(), x, y, w, h);

    PixmanImage from_image(pixman_image_create_bits(from, source_width, source_height,
                                                    reinterpret_cast<uint32_t *>(in.pixels), in.pitch));
    PixmanImage to_image(
        pixman_image_create_bits(to, out.width, out.height, reinterpret_cast<uint32_t *>(out.pixels), out.pitch));
    if (!from_image || !to_image)
        throw Error(conversion_failure);

    if (w != source_width || h != source_height) {
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(source_width) / w),
                                    pixman_double_to_fixed(static_cast<double>(source_height) / h));
        pixman_image_set_transform(from_image.get(), &transform);
        pixman_image_set_filter(from_image.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        // A sample that rounds past the last row or column takes the edge.
        pixman_image_set_repeat(from_image.get(), PIXMAN_REPEAT_PAD);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, from_image.get(), nullptr, to_image.get(), 0, 0, 0, 0, out.x, out.y,
                             w, h);
    rows_written(out);
}

} // namespace

void scale_picture(const void *source, int source_width, int source_height, int source_pitch,
                   const Format &source_format, void *destination, int destination_width, int destination_height,
                   int destination_pitch, const Format &destination_format, int x, int y, int w, int h)
{
    int scale = source_width > 0 ? w / source_width : 0;
    const bool blocks = source_format.bits() == 32 && destination_format.bits() == 32 && scale >= 1 &&
                        w == source_width * scale && h == source_height * scale && x >= 0 && y >= 0 &&
                        x + w <= destination_width && y + h <= destination_height &&
                        word_aligned(source, source_pitch) && word_aligned(destination, destination_pitch);
    if (blocks) {
        char *corner = static_cast<char *>(destination) + static_cast<size_t>(y) * destination_pitch +
                       static_cast<size_t>(x) * 4;
        if (source_format == destination_format) {
            replicate(source, source_width, source_height, source_pitch, scale, corner, destination_pitch);
            return;
        }
        if (const ChannelTables *tables = channel_tables(source_format, destination_format)) {
            // Each row converted once at the picture's width, then
            // replicated as a row already in the destination's format is.
            thread_local std::vector<uint32_t> row_pixels;
            row_pixels.resize(static_cast<size_t>(source_width));
            for (int row = 0; row < source_height; row++) {
                convert_row(*tables,
                            reinterpret_cast<const uint32_t *>(static_cast<const char *>(source) +
                                                               static_cast<size_t>(row) * source_pitch),
                            source_width, row_pixels.data());
                replicate(row_pixels.data(), source_width, 1, source_width * 4, scale,
                          corner + static_cast<size_t>(row) * scale * destination_pitch, destination_pitch);
            }
            return;
        }
    }
    pixman_scale(source, source_width, source_height, source_pitch, source_format, destination, destination_width,
                 destination_height, destination_pitch, destination_format, x, y, w, h);
}
