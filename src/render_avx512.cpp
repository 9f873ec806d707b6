#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "render_kernel.h"

namespace {

// Sixteen pixels at once by the top byte of `up`, for the lanes that are
// not invisible (the caller writes only those): 0 copies `up`, anything
// between blends. (bg × sdw) ÷ 256 is taken as the high half of
// (bg × 256) × sdw, so each quotient drops its remainder on its own.
inline __m512i mix(__m512i up, __m512i down, __mmask16 opaque)
{
    const __m512i high_bytes = _mm512_set1_epi32(static_cast<int>(0xff00ff00));
    const __m512i low_bytes = _mm512_set1_epi32(0x00ff00ff);
    const __m512i green = _mm512_set1_epi32(0x0000ff00);
    __m512i sdw = _mm512_maskz_srli_epi32(0xffff, up, 24);
    __m512i weight = _mm512_or_si512(sdw, _mm512_maskz_slli_epi32(0xffff, sdw, 16));   // sdw in both 16-bit halves
    __m512i keep = _mm512_xor_si512(weight, low_bytes);                    // 255 - sdw
    // Green (and the unused top byte) in the high byte of each 16-bit lane…
    __m512i ga = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(down, high_bytes), weight),
                                  _mm512_mulhi_epu16(_mm512_and_si512(up, high_bytes), keep));
    // … then blue and red.
    __m512i br = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_slli_epi16(down, 8), weight),
                                  _mm512_mulhi_epu16(_mm512_slli_epi16(up, 8), keep));
    __m512i out = _mm512_or_si512(_mm512_and_si512(_mm512_slli_epi16(ga, 8), green), br);
    return _mm512_mask_mov_epi32(out, opaque, up);
}

// The frame-buffer pixels of the lanes in `lanes` under sixteen picture
// words. Invisible words are never written; runs of opaque or invisible
// words, the most of any sprite, skip the blend.
inline void treat16(__m512i up, uint32_t *target, __mmask16 lanes)
{
    const __m512i top = _mm512_set1_epi32(static_cast<int>(0xff000000));
    __m512i sdw = _mm512_and_si512(up, top);
    __mmask16 shown = _mm512_mask_cmpneq_epi32_mask(lanes, sdw, top);
    if (!shown)
        return;
    __mmask16 opaque = _mm512_mask_testn_epi32_mask(lanes, up, top);
    if (opaque == lanes) {
        _mm512_mask_storeu_epi32(target, lanes, up);
        return;
    }
    __m512i down = _mm512_maskz_loadu_epi32(shown, target);
    _mm512_mask_storeu_epi32(target, shown, mix(up, down, opaque));
}

// The picture columns that sixteen neighbouring screen columns show lie in
// a window of the picture row, 32, 64, 96 or all 128 words long: each 32
// words of it are two vectors that one two-table permutation picks from,
// and the picks are merged by which 32 words each column lies in.
struct Windows {
    int chunks;         // of sixteen columns; the last may be short
    int tables;         // 32-word tables per window
    __mmask16 last;     // the columns of the last chunk
    int32_t base[20];
    __mmask16 beyond[20][3];   // columns from table t + 1 on
    alignas(64) int32_t index[20][16];
};

void prepare(const SpriteRows &job, Windows &windows)
{
    windows.chunks = (job.width + 15) / 16;
    const int rest = job.width - (windows.chunks - 1) * 16;
    windows.last = static_cast<__mmask16>((1u << rest) - 1);
    int span = 0;
    for (int c = 0; c < windows.chunks; c++) {
        int first = c * 16, end = c + 1 < windows.chunks ? first + 15 : job.width - 1;
        if (job.columns[end] - job.columns[first] > span)
            span = job.columns[end] - job.columns[first];
    }
    windows.tables = span / 32 + 1;
    for (int c = 0; c < windows.chunks; c++) {
        const int first = c * 16;
        int base = job.columns[first];
        if (base > 128 - 32 * windows.tables)
            base = 128 - 32 * windows.tables;   // the window stays inside the row
        windows.base[c] = base;
        __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        __mmask16 inside = _mm512_cmplt_epi32_mask(lane, _mm512_set1_epi32(job.width - first));
        // Columns past the end repeat the first: any word of the window will do.
        __m512i columns = _mm512_mask_loadu_epi32(_mm512_set1_epi32(job.columns[first]), inside,
                                                  job.columns + first);
        __m512i index = _mm512_sub_epi32(columns, _mm512_set1_epi32(base));
        _mm512_store_si512(windows.index[c], index);
        for (int t = 1; t < windows.tables; t++)
            windows.beyond[c][t - 1] = _mm512_cmpge_epi32_mask(index, _mm512_set1_epi32(32 * t));
    }
}

template <int tables>
inline __m512i pick(const uint32_t *source, const Windows &windows, int c)
{
    const uint32_t *at = source + windows.base[c];
    __m512i index = _mm512_load_si512(windows.index[c]);
    __m512i words = _mm512_permutex2var_epi32(_mm512_loadu_si512(at), index, _mm512_loadu_si512(at + 16));
    for (int t = 1; t < tables; t++) {
        __m512i more = _mm512_permutex2var_epi32(_mm512_loadu_si512(at + 32 * t), index,
                                                 _mm512_loadu_si512(at + 32 * t + 16));
        words = _mm512_mask_mov_epi32(words, windows.beyond[c][t - 1], more);
    }
    return words;
}

template <int tables>
void draw_windows(const SpriteRows &job, const Windows &windows)
{
    const int final = windows.chunks - 1;
    for (int k = 0; k < job.count; k++) {
        const uint32_t *source = job.dessin + job.rows[k] * 128;
        uint32_t *target = job.target + k * 320;
        for (int c = 0; c < final; c++)
            treat16(pick<tables>(source, windows, c), target + c * 16, 0xffff);
        treat16(pick<tables>(source, windows, final), target + final * 16, windows.last);
    }
}

} // namespace

void draw_rows_avx512(const SpriteRows &job)
{
    Windows windows;
    prepare(job, windows);
    switch (windows.tables) {
    case 1: draw_windows<1>(job, windows); break;
    case 2: draw_windows<2>(job, windows); break;
    case 3: draw_windows<3>(job, windows); break;
    default: draw_windows<4>(job, windows); break;
    }
}

#endif
