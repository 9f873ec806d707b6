#if defined(__x86_64__) || defined(__i386__)

#include "render_strips.h"

namespace {

// The picture columns that eight neighbouring screen columns show lie in a
// window of the picture row: a few vectors of that window are loaded and the
// eight words picked out of them by permutation, then blended together by
// which vector each word lies in. Chunk i covers the screen columns 8i to
// 8i + 7; a remainder is one more chunk that ends at the last column and
// overlaps the one before. Wider windows are drawn in strips.
const int most_row_loads = 2;

struct Windows {
    int whole;                    // chunks of eight side by side
    bool overlap;                 // one more, ending at the last column
    int loads;                    // vectors per window
    int32_t base[41];
    alignas(32) int32_t index[41][8];
};

int window_count(const Windows &windows) { return windows.whole + (windows.overlap ? 1 : 0); }

int chunk_start(const SpriteRows &job, const Windows &windows, int c)
{
    return c < windows.whole ? c * 8 : job.width - 8;
}

void prepare(const SpriteRows &job, Windows &windows)
{
    windows.whole = job.width / 8;
    windows.overlap = job.width % 8 != 0;
    int span = 0;
    for (int c = 0; c < window_count(windows); c++) {
        const int32_t *columns = job.columns + chunk_start(job, windows, c);
        if (columns[7] - columns[0] > span)
            span = columns[7] - columns[0];
    }
    windows.loads = span / 8 + 1;
    if (windows.loads > most_row_loads)
        return;
    for (int c = 0; c < window_count(windows); c++) {
        const int32_t *columns = job.columns + chunk_start(job, windows, c);
        int base = columns[0];
        if (base > 128 - 8 * windows.loads)
            base = 128 - 8 * windows.loads;   // the window stays inside the row
        windows.base[c] = base;
        __m256i index = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(columns)),
                                         _mm256_set1_epi32(base));
        _mm256_store_si256(reinterpret_cast<__m256i *>(windows.index[c]), index);
    }
}

template <int loads>
inline __m256i pick(const uint32_t *source, const Windows &windows, int c)
{
    const __m256i *at = reinterpret_cast<const __m256i *>(source + windows.base[c]);
    __m256i index = _mm256_load_si256(reinterpret_cast<const __m256i *>(windows.index[c]));
    __m256i words = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(at), index);
    for (int j = 1; j < loads; j++) {
        __m256i next = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(at + j), index);
        words = _mm256_blendv_epi8(words, next, _mm256_cmpgt_epi32(index, _mm256_set1_epi32(8 * j - 1)));
    }
    return words;
}

// A row whose width is not a multiple of eight ends with eight pixels
// worked out from the frame buffer as it was and written after the others:
// where they overlap, both give the same words, and nothing is touched past
// the row's end.
template <int loads>
void draw_windows(const SpriteRows &job, const Windows &windows)
{
    const int last = job.width - 8;
    for (int k = 0; k < job.count; k++) {
        const uint32_t *source = job.dessin + job.rows[k] * 128;
        uint32_t *target = job.target + k * 320;
        if (windows.overlap) {
            __m256i up_last = pick<loads>(source, windows, windows.whole);
            __m256i down_last = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(target + last));
            for (int c = 0; c < windows.whole; c++)
                treat8(pick<loads>(source, windows, c), target + c * 8);
            treat8(up_last, down_last, target + last);
        } else {
            for (int c = 0; c < windows.whole; c++)
                treat8(pick<loads>(source, windows, c), target + c * 8);
        }
    }
}


// Picks from `loads` neighbouring vectors: each one's words by permutation,
// blended in where the strip's columns lie in it.
template <int loads>
struct Picker {
    static const int words = 8 * loads;
    static const int together = loads <= 3 ? 3 : 2;
    __m256i index;
    __m256i beyond[loads];   // beyond[j]: the columns past the first j vectors

    Picker() = default;
    explicit Picker(__m256i index_) : index(index_)
    {
        for (int j = 1; j < loads; j++)
            beyond[j] = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(8 * j - 1));
    }

    __m256i operator()(const uint32_t *window) const
    {
        const __m256i *at = reinterpret_cast<const __m256i *>(window);
        __m256i words = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(at), index);
        for (int j = 1; j < loads; j++)
            words = _mm256_blendv_epi8(words, _mm256_permutevar8x32_epi32(_mm256_loadu_si256(at + j), index),
                                       beyond[j]);
        return words;
    }
};

} // namespace

void draw_rows_avx2(const SpriteRows &job)
{
    if (job.width < 8) {
        draw_each(job);
        return;
    }
    Windows windows;
    prepare(job, windows);
    switch (windows.loads) {
    case 1: draw_windows<1>(job, windows); break;
    case 2: draw_windows<2>(job, windows); break;
    case 3: draw_strips<Picker<3>>(job); break;
    case 4: draw_strips<Picker<4>>(job); break;
    case 5: draw_strips<Picker<5>>(job); break;
    case 6: draw_strips<Picker<6>>(job); break;
    default: draw_each(job); break;   // shrunk to less than a sixth
    }
}

#endif
