/*
 * Converts and scales a picture through pixman in one composite call. pixman_handles() tells
 * whether a format has a pixman code; pixman_blit() does the same lookup itself and throws when
 * either format has none. A picture whose address or pitch is not a multiple of four goes through
 * a padded buffer: the source is copied before drawing, the destination after it. The buffers are
 * local, so calls share no state.
 */
#include "pixels/scale.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <pixman.h>

#include "platform/error.h"
#include "pixels/pixman_format.h"

namespace {

// Drops one reference. pixman does not own pixel memory it was handed, so the buffers stay with
// their owners.
struct ImageDeleter {
    void operator()(pixman_image_t *image) const { pixman_image_unref(image); }
};
using ImagePtr = std::unique_ptr<pixman_image_t, ImageDeleter>;

bool aligned(const void *pointer, int pitch)
{
    return reinterpret_cast<uintptr_t>(pointer) % 4 == 0 && pitch % 4 == 0;
}

// pixman wants 4-byte aligned rows; odd-width 16- and 24-bit pictures get a
// padded copy.
int padded_pitch(int width, const Format &format)
{
    // Three 24-bit pixels take 9 bytes: (9 + 3) / 4 * 4 gives rows of 12.
    return (width * format.bytes() + 3) / 4 * 4;
}

} // namespace

bool pixman_handles(const Format &format)
{
    return pixman_code_of(format) != 0;
}

void pixman_blit(const void *source, int source_width, int source_height, int source_pitch,
                 const Format &source_format,
                 void *destination, int destination_width, int destination_height,
                 int destination_pitch, const Format &destination_format,
                 int x, int y, int w, int h)
{
    pixman_format_code_t from = pixman_code_of(source_format);
    pixman_format_code_t to = pixman_code_of(destination_format);
    if (!from || !to)
        throw Error("unsupported hermes pixel format conversion");
    // Refusing a zero w or h also keeps the scale factors below from dividing by zero.
    if (source_width <= 0 || source_height <= 0 || w <= 0 || h <= 0 || x < 0 || y < 0 ||
        x + w > destination_width || y + h > destination_height)
        throw Error("hermes conversion failure");

    // Declared before the pixman images, so it outlives them: they point into it instead of
    // holding pixels of their own.
    std::vector<uint32_t> source_copy;
    if (!aligned(source, source_pitch)) {
        int pitch = padded_pitch(source_width, source_format);
        source_copy.resize(static_cast<size_t>(pitch) / 4 * source_height);
        for (int row = 0; row < source_height; row++)
            std::memcpy(reinterpret_cast<uint8_t *>(source_copy.data()) + static_cast<size_t>(row) * pitch,
                        static_cast<const uint8_t *>(source) + static_cast<size_t>(row) * source_pitch,
                        static_cast<size_t>(source_width) * source_format.bytes());
        source = source_copy.data();
        source_pitch = pitch;
    }

    // An unaligned destination is drawn into a padded picture of the
    // rectangle's size, then copied row by row.
    std::vector<uint32_t> destination_copy;
    // From here the target variables describe where pixman draws: the caller's picture at (x, y),
    // or a buffer just w by h at (0, 0).
    void *target = destination;
    int target_pitch = destination_pitch;
    int target_width = destination_width, target_height = destination_height;
    int target_x = x, target_y = y;
    bool through_copy = !aligned(destination, destination_pitch);
    if (through_copy) {
        target_pitch = padded_pitch(w, destination_format);
        destination_copy.resize(static_cast<size_t>(target_pitch) / 4 * h);
        target = destination_copy.data();
        target_width = w;
        target_height = h;
        target_x = target_y = 0;
    }

    ImagePtr from_image(pixman_image_create_bits(from, source_width, source_height,
                                                 static_cast<uint32_t *>(const_cast<void *>(source)),
                                                 source_pitch));
    ImagePtr to_image(pixman_image_create_bits(to, target_width, target_height,
                                               static_cast<uint32_t *>(target), target_pitch));
    if (!from_image || !to_image)
        throw Error("hermes conversion failure");

    if (w != source_width || h != source_height) {
        pixman_transform_t transform;
        // The transform maps destination to source, hence source size over rectangle size: 320
        // pixels drawn 640 wide give a step of 0.5.
        pixman_transform_init_scale(&transform,
                                    pixman_double_to_fixed(static_cast<double>(source_width) / w),
                                    pixman_double_to_fixed(static_cast<double>(source_height) / h));
        pixman_image_set_transform(from_image.get(), &transform);
        pixman_image_set_filter(from_image.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        // A sample that rounds past the last row or column takes the edge.
        pixman_image_set_repeat(from_image.get(), PIXMAN_REPEAT_PAD);
    }
    // PIXMAN_OP_SRC replaces the destination instead of blending, so a source's alpha lets no old
    // pixels through.
    pixman_image_composite32(PIXMAN_OP_SRC, from_image.get(), nullptr, to_image.get(),
                             0, 0, 0, 0, target_x, target_y, w, h);

    if (through_copy) {
        // Only the rectangle goes back, so the pixels around it keep their values.
        for (int row = 0; row < h; row++)
            std::memcpy(static_cast<uint8_t *>(destination) + static_cast<size_t>(y + row) * destination_pitch +
                            static_cast<size_t>(x) * destination_format.bytes(),
                        reinterpret_cast<uint8_t *>(destination_copy.data()) + static_cast<size_t>(row) * target_pitch,
                        static_cast<size_t>(w) * destination_format.bytes());
    }
}
