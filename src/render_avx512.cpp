#if defined(__x86_64__) || defined(__i386__)

// This compiler's 512-bit intrinsics hand an undefined vector to the masked
// builtins they wrap and then warn that it may be used uninitialized; with
// every lane kept, it never is.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "render_strips.h"

namespace {

// Picks from a window of 32, 64 or 128 words held in 512-bit vectors: one
// permutation takes the eight words out of a pair of them, so even a whole
// picture row costs four, where eight-word vectors need a permutation and a
// blend for every eight words.
template <int words_>
struct Picker {
    static const int words = words_;
    static const int grain = 16;
    static const int pairs = words / 32;
    static const int together = pairs <= 2 ? 3 : 2;
    __m512i index;
    __mmask16 beyond[pairs]; // beyond[p]: the columns past the first p pairs

    Picker() = default;
    explicit Picker(__m256i columns) : index(_mm512_inserti64x4(_mm512_setzero_si512(), columns, 0))
    {
        for (int p = 1; p < pairs; p++)
            beyond[p] = _mm512_cmpge_epi32_mask(index, _mm512_set1_epi32(32 * p));
    }

    __m256i operator()(const uint32_t *window) const
    {
        __m512i picked =
            _mm512_permutex2var_epi32(_mm512_loadu_si512(window), index, _mm512_loadu_si512(window + 16));
        for (int p = 1; p < pairs; p++)
            picked = _mm512_mask_mov_epi32(picked, beyond[p],
                                           _mm512_permutex2var_epi32(_mm512_loadu_si512(window + 32 * p), index,
                                                                     _mm512_loadu_si512(window + 32 * p + 16)));
        return _mm512_castsi512_si256(picked);
    }
};

} // namespace

void draw_rows_avx512(const SpriteRows &job)
{
    // Narrow boxes, and windows of one or two eight-word vectors, cost no
    // less here: those rows are drawn as on AVX2.
    if (job.width < 8) {
        draw_rows_avx2(job);
        return;
    }
    const int span = widest_strip(job); // columns lie in 0–127
    if (span < 16)
        draw_rows_avx2(job);
    else if (span < 32)
        draw_strips<Picker<32>>(job);
    else if (span < 64)
        draw_strips<Picker<64>>(job);
    else
        draw_strips<Picker<128>>(job);
}

#endif
