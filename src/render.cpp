#include "render.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render_kernel.h"

namespace {

// Projected edges are kept only while they are finite and below 2^53 in
// size: then every later step fits a 64-bit integer exactly ((x - x1) * 128
// stays below 2^61), so even boxes far beyond 32 bits, or pixels 2^24 and
// more from their box's edge, get the exact index that the slow reference
// (tests/support/reference_render.cpp) gives. Anything
// larger, or NaN, leaves the frame buffer alone.
const double edge_limit = 9007199254740992.0; // 2^53

bool project(double edge, float offset, float zoom, int64_t &screen)
{
    double value = (static_cast<double>(offset) + edge) * static_cast<double>(zoom);
    if (!(value > -edge_limit && value < edge_limit))
        return false;
    screen = static_cast<int64_t>(value); // toward zero
    return true;
}

// Walks q = (t * 128) / size for t, t + 1, t + 2 … without a division per
// step: the remainder is carried, so every q is exactly the quotient.
struct Stepper {
    int64_t q, r, size, dq, dr;

    Stepper(int64_t t, int64_t size_) : size(size_)
    {
        q = t * 128 / size;
        r = t * 128 % size;
        dq = 128 / size;
        dr = 128 % size;
    }
    void next()
    {
        q += dq;
        r += dr;
        if (r >= size) {
            r -= size;
            q++;
        }
    }
};

#if defined(__SSE2__)
#if defined(__wasm_simd128__)
// Emscripten's _mm_cvttps_epi32 goes lane by lane through lrint; every
// quotient here is in range, where wasm's own truncation gives the same.
__m128i truncated(__m128 value) { return (__m128i)wasm_i32x4_trunc_sat_f32x4((v128_t)value); }
#else
__m128i truncated(__m128 value) { return _mm_cvttps_epi32(value); }
#endif
void put(__m128i q, int32_t *out) { _mm_storeu_si128(reinterpret_cast<__m128i *>(out), q); }
void put(__m128i q, uint8_t *out)
{
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), q));
    std::memcpy(out, &bytes, 4);
}
#endif

// out[i] = ((t + i) * 128) / size for i < n, each exactly the quotient.
// While every product (t + i) * 128 stays below 2^24, as for any box seen
// from nearby, each quotient is one single-precision division, exact: its
// rounding error, under q × 2^-24, stays below 1 / size, the nearest any
// non-whole quotient comes to the next whole number, so truncation gives
// the floor. The quotients do not wait for one another, as the steps of a
// walk do; beyond, the walk.
template <typename Index>
void quotients(int64_t t, int64_t size, int n, Index *out)
{
    const int64_t small = int64_t(1) << 24;
    if (size >= small || (t + n) * 128 > small) {
        Stepper walk(t, size);
        for (int i = 0; i < n; i++, walk.next())
            out[i] = static_cast<Index>(walk.q);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128 divisor = _mm_set1_ps(static_cast<float>(size));
    const __m128i first = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(t)), _mm_setr_epi32(0, 1, 2, 3));
    __m128i at = _mm_slli_epi32(first, 7); // (t + i) × 128
    const __m128i four = _mm_set1_epi32(4 * 128);
    for (; i + 4 <= n; i += 4, at = _mm_add_epi32(at, four))
        put(truncated(_mm_div_ps(_mm_cvtepi32_ps(at), divisor)), out + i);
#endif
    for (; i < n; i++) {
        const float product = static_cast<float>((t + i) * 128);
        out[i] = static_cast<Index>(static_cast<int32_t>(product / static_cast<float>(size)));
    }
}

#if defined(__x86_64__) || defined(__i386__)
typedef void (*RowDrawer)(const SpriteRows &);

bool has_avx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

RowDrawer widest_drawer()
{
    __builtin_cpu_init();
    if (has_avx512())
        return draw_rows_avx512;
    return __builtin_cpu_supports("avx2") ? draw_rows_avx2 : draw_rows_sse2;
}

RowDrawer draw_rows = widest_drawer();
#elif defined(__aarch64__)
void (*draw_rows)(const SpriteRows &) = draw_rows_neon;
#elif defined(__wasm_simd128__)
void (*draw_rows)(const SpriteRows &) = draw_rows_sse2;
#else
void (*draw_rows)(const SpriteRows &) = draw_rows_scalar;
#endif

} // namespace

void affimg(const shmil &blick, float crx, float cry, float crz, uint32_t *pixel)
{
    affimg_from(blick, blick.dessin, crx, cry, crz, pixel);
}

void affimg_from(const shmil &blick, const uint32_t *dessin, float crx, float cry, float crz, uint32_t *pixel)
{
    int64_t x1, y1, x2, y2;
    if (!project(blick.x1, crx, crz, x1) || !project(blick.y1, cry, crz, y1) ||
        !project(blick.x2, crx, crz, x2) || !project(blick.y2, cry, crz, y2))
        return;
    const int64_t l = x2 - x1;
    const int64_t h = y2 - y1;
    if (l <= 0 || h <= 0)
        return;
    const int64_t x1b = x1 < 0 ? 0 : x1;
    const int64_t y1b = y1 < 0 ? 0 : y1;
    const int64_t x2b = x2 > 320 ? 320 : x2;
    const int64_t y2b = y2 > 200 ? 200 : y2;
    if (x1b >= x2b || y1b >= y2b)
        return;

    // Which texel each covered pixel samples, one table per call: for each
    // covered column its distance into the box × 128 / the box's width, and
    // likewise for each covered row.
    const int width = static_cast<int>(x2b - x1b);
    const int count = static_cast<int>(y2b - y1b);
    alignas(32) int32_t columns[320];
    quotients(x1b - x1, l, width, columns);
    uint8_t rows[200];
    quotients(y1b - y1, h, count, rows);

    SpriteRows job;
    job.dessin = dessin;
    job.columns = columns;
    job.rows = rows;
    job.width = width;
    job.count = count;
    job.target = pixel + y1b * 320 + x1b;
    draw_rows(job);
}

bool use_render_path(RenderPath path)
{
#if defined(__x86_64__) || defined(__i386__)
    switch (path) {
    case RenderPath::automatic:
        draw_rows = widest_drawer();
        return true;
    case RenderPath::scalar:
        draw_rows = draw_rows_scalar;
        return true;
    case RenderPath::sse2:
        draw_rows = draw_rows_sse2;
        return true;
    case RenderPath::avx2:
        if (!__builtin_cpu_supports("avx2"))
            return false;
        draw_rows = draw_rows_avx2;
        return true;
    case RenderPath::avx512:
        if (!has_avx512())
            return false;
        draw_rows = draw_rows_avx512;
        return true;
    case RenderPath::neon:
        return false;
    }
    return false;
#elif defined(__aarch64__)
    switch (path) {
    case RenderPath::automatic:
    case RenderPath::neon:
        draw_rows = draw_rows_neon;
        return true;
    case RenderPath::scalar:
        draw_rows = draw_rows_scalar;
        return true;
    default:
        return false;
    }
#elif defined(__wasm_simd128__)
    switch (path) {
    case RenderPath::automatic:
    case RenderPath::sse2:
        draw_rows = draw_rows_sse2;
        return true;
    case RenderPath::scalar:
        draw_rows = draw_rows_scalar;
        return true;
    default:
        return false;
    }
#else
    if (path != RenderPath::automatic && path != RenderPath::scalar)
        return false;
    draw_rows = draw_rows_scalar;
    return true;
#endif
}
