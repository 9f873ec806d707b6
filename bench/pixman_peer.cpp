/*
 * Each record gets one entry in sources_, at the same index, and draw() paints the sky before
 * compositing those entries in record order. The scene and frame are borrowed, so both must
 * outlive the object.
 */
#include "pixman_peer.h"

#include <cmath>
#include <cstring>

#include <pixman.h>

PixmanFrame::PixmanFrame(const FlightScene &scene, uint32_t *frame) : scene_(scene), frame_(frame)
{
    // Records that hold equal pictures share one pixman picture, as the
    // demo draws them from one copy: both read the same memory per frame.
    for (size_t r = 0; r < scene.records.size(); r++) {
        const shmil &record = *scene.records[r];
        size_t same = 0;
        while (same < r && std::memcmp(scene.records[same]->dessin, record.dessin, sizeof record.dessin) != 0)
            same++;
        if (same < r) {
            // The extra reference keeps the indexes aligned and lets the destructor release every
            // entry once.
            sources_.push_back(pixman_image_ref(sources_[same]));
            continue;
        }
        std::vector<uint32_t> bits(16384);
        for (int i = 0; i < 16384; i++) {
            uint32_t word = record.dessin[i];
            uint32_t alpha = 255 - (word >> 24);
            // Rounds to nearest: a top byte of 55 gives alpha 200, and a channel of 100 becomes
            // (20000 + 127) / 255 = 78.
            auto times = [&](int shift) { return ((word >> shift & 0xff) * alpha + 127) / 255 << shift; };
            bits[i] = alpha << 24 | times(16) | times(8) | times(0);
        }
        // Moving keeps the pixel buffer in place, so pixman's pointer survives growth of the outer
        // vector.
        premultiplied_.push_back(std::move(bits));
        pixman_image_t *source =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, 128, 128, premultiplied_.back().data(), 128 * 4);
        pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
        sources_.push_back(source);
    }
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, 320, 200, frame, 320 * 4);
}

PixmanFrame::~PixmanFrame()
{
    for (pixman_image_t *source : sources_)
        pixman_image_unref(source);
    pixman_image_unref(target_);
}

void PixmanFrame::draw(const Camera &camera)
{
    flight_sky(frame_);
    for (size_t i = 0; i < scene_.records.size(); i++) {
        const shmil &record = *scene_.records[i];
        // Truncates towards zero: value 1, offset 14 and zoom 2.5 give 37.5, so 37.
        auto edge = [&](double value, float offset) {
            return static_cast<int>(std::trunc((static_cast<double>(offset) + value) * camera.crz));
        };
        int x1 = edge(record.x1, camera.crx), x2 = edge(record.x2, camera.crx);
        int y1 = edge(record.y1, camera.cry), y2 = edge(record.y2, camera.cry);
        int l = x2 - x1, h = y2 - y1;
        if (l <= 0 || h <= 0)
            continue;
        pixman_transform_t scale;
        // The transform maps screen to picture: a box 64 wide steps 2 picture pixels per screen
        // pixel.
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(128.0 / l), pixman_double_to_fixed(128.0 / h));
        // Set before each draw, since records sharing a picture may differ in scale.
        pixman_image_set_transform(sources_[i], &scale);
        pixman_image_composite32(PIXMAN_OP_OVER, sources_[i], nullptr, target_, 0, 0, 0, 0, x1, y1, l, h);
    }
}
