#if defined(__x86_64__) || defined(__i386__)

#include "render_strips.h"

namespace {

// Picks eight words from a window of `loads` neighbouring vectors, the
// columns counted from the window's first word. Each vector's words come by
// one permutation; a tree of blends then keeps, for each column, the vector
// it lies in: bit 3 of the column tells the two vectors of a pair apart, bit
// 4 the two pairs of a four, and so on. A blend reads only the sign bit of
// its mask, so each level's mask is the columns shifted, made on the spot:
// a picker holds one register, its columns, however wide its window, and
// three strips' pickers stay in registers beside their words and the blend.
template <int loads, int first = 0,
          int level = (loads > 8   ? 4
                       : loads > 4 ? 3
                       : loads > 2 ? 2
                                   : loads > 1)>
inline __m256 pick_tree(const __m256i *window, __m256i index)
{
    if constexpr (level == 0) {
        return _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(window + first), index));
    } else {
        constexpr int half = 1 << (level - 1);
        if constexpr (first + half >= loads) {
            return pick_tree<loads, first, level - 1>(window, index);
        } else {
            const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(index, 29 - level));
            return _mm256_blendv_ps(pick_tree<loads, first, level - 1>(window, index),
                                    pick_tree<loads, first + half, level - 1>(window, index), upper);
        }
    }
}

template <int loads>
struct Picker {
    static const int words = 8 * loads;
    static const int grain = 8;
    static const int together = 3;
    __m256i index;

    Picker() = default;
    explicit Picker(__m256i index_) : index(index_) {}

    __m256i operator()(const uint32_t *window) const
    {
        return _mm256_castps_si256(pick_tree<loads>(reinterpret_cast<const __m256i *>(window), index));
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
