#pragma once

// What the renderer tests share: records made to order, the frame they draw
// into, and a fixture that runs each test on every way of drawing rows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_kernel.h"
#include "sprite.h"

inline constexpr int frame_words = 320 * 200;
typedef std::vector<uint32_t> Frame;

inline std::unique_ptr<shmil> record_of(double x1, double y1, double x2, double y2,
                                        const std::function<uint32_t(int column, int row)> &word)
{
    auto record = std::make_unique<shmil>();
    record->x1 = x1;
    record->y1 = y1;
    record->x2 = x2;
    record->y2 = y2;
    for (int r = 0; r < 128; r++)
        for (int c = 0; c < 128; c++)
            record->dessin[r * 128 + c] = word(c, r);
    record->next = nullptr;
    return record;
}

// Every picture pixel opaque and telling where it came from.
inline uint32_t position_word(int column, int row) { return static_cast<uint32_t>(row << 8 | column); }

// Top byte 0xee never comes out of the renderer, so it marks pixels left alone.
inline constexpr uint32_t untouched = 0xee000000;

// Every test runs on each way of drawing rows that this processor has.
class Affimg : public testing::TestWithParam<RenderPath> {
protected:
    void SetUp() override
    {
        if (!use_render_path(GetParam()))
            GTEST_SKIP() << "this processor cannot run that path";
    }
    void TearDown() override { use_render_path(RenderPath::automatic); }
};

inline std::string path_name(const testing::TestParamInfo<RenderPath> &info)
{
    switch (info.param) {
    case RenderPath::automatic:
        return "automatic";
    case RenderPath::scalar:
        return "scalar";
    case RenderPath::sse2:
        return "sse2";
    case RenderPath::avx2:
        return "avx2";
    case RenderPath::avx512:
        return "avx512";
    case RenderPath::neon:
        return "neon";
    }
    return "unknown";
}

// Frames compared word by word, naming the first pixel that differs.
inline void expect_same_frames(const Frame &got, const Frame &want, const std::string &what)
{
    for (int i = 0; i < frame_words; i++)
        ASSERT_EQ(got[i], want[i]) << what << ": first difference at (" << i % 320 << ", " << i / 320 << ")";
}

// Runs a suite of Affimg tests on every path, named by the path.
#define DORBO3_ON_EVERY_RENDER_PATH()                                                                            \
    INSTANTIATE_TEST_SUITE_P(Paths, Affimg,                                                                      \
                             testing::Values(RenderPath::scalar, RenderPath::sse2, RenderPath::avx2,             \
                                             RenderPath::avx512, RenderPath::neon),                              \
                             path_name)
