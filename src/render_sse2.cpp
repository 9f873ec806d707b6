#if defined(__x86_64__) || defined(__i386__) || defined(__wasm_simd128__)

#include <emmintrin.h>

#include "render_kernel.h"

namespace {

// Four pixels at once by the top byte of `up`: 0 copies it, 255 keeps
// `down`, anything between blends. (bg × sdw) ÷ 256 is taken as the high half
// of (bg × 256) × sdw, so each quotient drops its remainder on its own.
#if defined(__wasm_simd128__)
// In wasm a high-half multiply is three instructions, a low-half one is
// one: each channel on its own in a 16-bit lane, bg × sdw (below 2^16)
// shifted down by 8 is the same quotient.
inline __m128i mix(__m128i up, __m128i down)
{
    const __m128i low_bytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i green = _mm_set1_epi32(0x0000ff00);
    __m128i sdw = _mm_srli_epi32(up, 24);
    __m128i weight = _mm_or_si128(sdw, _mm_slli_epi32(sdw, 16));
    __m128i keep = _mm_xor_si128(weight, low_bytes);
    __m128i ga = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(down, 8), weight), 8),
                               _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(up, 8), keep), 8));
    __m128i br = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(down, low_bytes), weight), 8),
                               _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(up, low_bytes), keep), 8));
    __m128i out = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(ga, 8), green), br);
    __m128i opaque = _mm_cmpeq_epi32(sdw, _mm_setzero_si128());
    __m128i invisible = _mm_cmpeq_epi32(sdw, _mm_set1_epi32(255));
    out = _mm_or_si128(_mm_and_si128(opaque, up), _mm_andnot_si128(opaque, out));
    return _mm_or_si128(_mm_and_si128(invisible, down), _mm_andnot_si128(invisible, out));
}
#else
inline __m128i mix(__m128i up, __m128i down)
{
    const __m128i high_bytes = _mm_set1_epi32(0xff00ff00);
    const __m128i low_bytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i green = _mm_set1_epi32(0x0000ff00);
    __m128i sdw = _mm_srli_epi32(up, 24);
    __m128i weight = _mm_or_si128(sdw, _mm_slli_epi32(sdw, 16)); // sdw in both 16-bit halves
    __m128i keep = _mm_xor_si128(weight, low_bytes);             // 255 - sdw
    // Green (and the unused top byte) in the high byte of each 16-bit lane…
    __m128i ga = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(down, high_bytes), weight),
                               _mm_mulhi_epu16(_mm_and_si128(up, high_bytes), keep));
    // … then blue and red.
    __m128i br = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(down, 8), weight),
                               _mm_mulhi_epu16(_mm_slli_epi16(up, 8), keep));
    __m128i out = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(ga, 8), green), br);
    __m128i opaque = _mm_cmpeq_epi32(sdw, _mm_setzero_si128());
    __m128i invisible = _mm_cmpeq_epi32(sdw, _mm_set1_epi32(255));
    out = _mm_or_si128(_mm_and_si128(opaque, up), _mm_andnot_si128(opaque, out));
    return _mm_or_si128(_mm_and_si128(invisible, down), _mm_andnot_si128(invisible, out));
}
#endif

inline void treat4(__m128i up, __m128i down, uint32_t *target, bool down_loaded)
{
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xff000000));
    __m128i sdw = _mm_and_si128(up, top);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sdw, _mm_setzero_si128())) == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target), up);
        return;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sdw, top)) == 0xffff)
        return;
    if (!down_loaded)
        down = _mm_loadu_si128(reinterpret_cast<const __m128i *>(target));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(target), mix(up, down));
}

void treat_line(const uint32_t *line, uint32_t *target, int width)
{
    if (width < 4) {
        for (int i = 0; i < width; i++)
            target[i] = treat(line[i], target[i]);
        return;
    }
    // The last four pixels are done from the frame buffer as it was, after
    // the others: where they overlap, both give the same words.
    const int last = width - 4;
    __m128i up_last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + last));
    __m128i down_last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(target + last));
    for (int i = 0; i < last; i += 4)
        treat4(_mm_load_si128(reinterpret_cast<const __m128i *>(line + i)), up_last, target + i, false);
    treat4(up_last, down_last, target + last, true);
}

} // namespace

void draw_rows_sse2(const SpriteRows &job)
{
    alignas(16) uint32_t line[320];
    int gathered = -1;
    for (int k = 0; k < job.count; k++) {
        // Rows that show the same picture row share one stretched line.
        if (job.rows[k] != gathered) {
            gathered = job.rows[k];
            const uint32_t *source = job.dessin + gathered * 128;
            for (int i = 0; i < job.width; i++)
                line[i] = source[job.columns[i]];
        }
        treat_line(line, job.target + k * 320, job.width);
    }
}

#endif
