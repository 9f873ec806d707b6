#pragma once

#include <cstdint>

// The inner part of affimg, after the screen box is known: every covered
// row of the frame buffer, each pixel treated by its picture pixel's top byte.
struct SpriteRows {
    const uint32_t *dessin; // the record's picture
    const int32_t *columns; // picture column of each covered screen column
    const uint8_t *rows;    // picture row of each covered screen row
    int width;              // covered screen columns, 1–320
    int count;              // covered screen rows, 1–200
    uint32_t *target;       // the first covered pixel; rows 320 words apart
};

// One pixel by the top byte of its picture word `up`: 0 copies it, 255
// keeps `down`, anything between blends the two, each product divided by
// 256 on its own. Each drawer has its own copy, built for its instruction
// set: a shared one could be the AVX2 build, called on any processor.
static inline uint32_t treat(uint32_t up, uint32_t down)
{
    uint32_t sdw = up >> 24;
    if (sdw == 0)
        return up;
    if (sdw == 255)
        return down;
    uint32_t keep = 255 - sdw;
    uint32_t red = (((down >> 16) & 0xff) * sdw >> 8) + (((up >> 16) & 0xff) * keep >> 8);
    uint32_t green = (((down >> 8) & 0xff) * sdw >> 8) + (((up >> 8) & 0xff) * keep >> 8);
    uint32_t blue = ((down & 0xff) * sdw >> 8) + ((up & 0xff) * keep >> 8);
    return (red << 16) | (green << 8) | blue;
}

void draw_rows_scalar(const SpriteRows &job);
#if defined(__x86_64__) || defined(__i386__) || defined(__wasm_simd128__)
// In WebAssembly, SSE2 intrinsics are wasm SIMD through emscripten's headers.
void draw_rows_sse2(const SpriteRows &job);
#endif
#if defined(__x86_64__) || defined(__i386__)
void draw_rows_avx2(const SpriteRows &job);
void draw_rows_avx512(const SpriteRows &job); // needs AVX-512F as well
#endif
#if defined(__aarch64__)
void draw_rows_neon(const SpriteRows &job); // every arm64 processor has NEON
#endif

// Which of the above affimg uses. Automatic picks the widest the processor
// runs; the others exist so that tests and benchmarks can hold every path to
// the same frames.
enum class RenderPath { automatic, scalar, sse2, avx2, avx512, neon };
// False (and nothing changes) when this processor cannot run the path.
bool use_render_path(RenderPath path);
