#if defined(__x86_64__) || defined(__i386__)

#include "render_strips.h"

namespace {

// Picks from `loads` neighbouring vectors: each one's words by permutation,
// blended in where the strip's columns lie in it.
template <int loads>
struct Picker {
    static const int words = 8 * loads;
    static const int grain = 8;
    static const int together = loads <= 3 ? 3 : 2;
    __m256i index;
    __m256i beyond[loads]; // beyond[j]: the columns past the first j vectors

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

// Narrow windows (one or two vectors) are drawn row by row: chunk i covers
// the screen columns 8i to 8i + 7; a remainder is one more chunk that ends
// at the last column and overlaps the one before. Wider windows are drawn
// in strips.
struct Windows {
    int whole;    // chunks of eight side by side
    bool overlap; // one more, ending at the last column
    Strip chunk[41];
};

void prepare(const SpriteRows &job, Windows &windows, int loads)
{
    windows.whole = job.width / 8;
    windows.overlap = job.width % 8 != 0;
    for (int c = 0; c < windows.whole; c++)
        windows.chunk[c] = strip_at(job, c * 8, 8 * loads, 8);
    if (windows.overlap)
        windows.chunk[windows.whole] = strip_at(job, job.width - 8, 8 * loads, 8);
}

template <int loads>
inline __m256i pick(const uint32_t *source, const Strip &chunk)
{
    return Picker<loads>(chunk.index)(source + chunk.base);
}

// A row whose width is not a multiple of eight ends with eight pixels
// worked out from the frame buffer as it was and written after the others:
// where they overlap, both give the same words, and nothing is touched past
// the row's end.
template <int loads>
void draw_windows(const SpriteRows &job, const Windows &windows)
{
    const int last = job.width - 8;
    const int span_from = windows.chunk[0].base;
    const int span_to = windows.chunk[windows.whole - !windows.overlap].base + 8 * loads;
    for (int k = 0; k < job.count; k++) {
        const uint32_t *source = job.dessin + job.rows[k] * 128;
        uint32_t *target = job.target + k * 320;
        if (k + rows_ahead < job.count && job.rows[k + rows_ahead] != job.rows[k + rows_ahead - 1])
            prefetch_words(job.dessin + job.rows[k + rows_ahead] * 128, span_from, span_to);
        if (windows.overlap) {
            __m256i up_last = pick<loads>(source, windows.chunk[windows.whole]);
            __m256i down_last = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(target + last));
            for (int c = 0; c < windows.whole; c++)
                treat8(pick<loads>(source, windows.chunk[c]), target + c * 8);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(target + last), treated8(up_last, down_last));
        } else {
            for (int c = 0; c < windows.whole; c++)
                treat8(pick<loads>(source, windows.chunk[c]), target + c * 8);
        }
    }
}

// A sprite shrunk to less than a sixth spreads each eight pixels over
// seven vectors or more of its picture row: picking them from a window then
// costs more than one gather of the eight words. Rows as in draw_windows,
// the last eight pixels from the frame buffer as it was.
void draw_gathered(const SpriteRows &job)
{
    const int last = job.width - 8;
    const __m256i last_columns = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(job.columns + last));
    for (int k = 0; k < job.count; k++) {
        const int *source = reinterpret_cast<const int *>(job.dessin + job.rows[k] * 128);
        uint32_t *target = job.target + k * 320;
        if (k + rows_ahead < job.count)
            prefetch_words(job.dessin + job.rows[k + rows_ahead] * 128, job.columns[0],
                           job.columns[job.width - 1] + 1);
        const __m256i up_last = _mm256_i32gather_epi32(source, last_columns, 4);
        const __m256i down_last = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(target + last));
        for (int c = 0; c < last; c += 8) {
            const __m256i columns = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(job.columns + c));
            treat8(_mm256_i32gather_epi32(source, columns, 4), target + c);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(target + last), treated8(up_last, down_last));
    }
}

} // namespace

void draw_rows_avx2(const SpriteRows &job)
{
    if (job.width < 8) {
        draw_each(job);
        return;
    }
    const int loads = widest_strip(job) / 8 + 1;
    Windows windows;
    switch (loads) {
    case 1:
        prepare(job, windows, 1);
        draw_windows<1>(job, windows);
        break;
    case 2:
        prepare(job, windows, 2);
        draw_windows<2>(job, windows);
        break;
    case 3:
        draw_strips<Picker<3>>(job);
        break;
    case 4:
        draw_strips<Picker<4>>(job);
        break;
    case 5:
        draw_strips<Picker<5>>(job);
        break;
    case 6:
        draw_strips<Picker<6>>(job);
        break;
    default:
        draw_gathered(job);
        break;
    }
}

#endif
