#pragma once

// The eight-pixel sprite rows shared by the AVX2 and AVX-512 drawers. Each
// includes this in its own translation unit, compiled for its processor, so
// everything here has internal linkage: no copy built for the wider
// instruction set can stand in for the narrower one's.

#include <immintrin.h>

#include <cstdint>

#include "render_kernel.h"

namespace {

// Eight pixels at once by the top byte of `up`: 0 copies it, 255 keeps
// `down`, anything between blends. (bg × sdw) ÷ 256 is taken as the high half
// of (bg × 256) × sdw, so each quotient drops its remainder on its own.
inline __m256i mix(__m256i up, __m256i down)
{
    const __m256i high_bytes = _mm256_set1_epi32(0xff00ff00);
    const __m256i low_bytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i green = _mm256_set1_epi32(0x0000ff00);
    __m256i sdw = _mm256_srli_epi32(up, 24);
    __m256i weight = _mm256_or_si256(sdw, _mm256_slli_epi32(sdw, 16)); // sdw in both 16-bit halves
    __m256i keep = _mm256_xor_si256(weight, low_bytes);                // 255 - sdw
    // Green (and the unused top byte) in the high byte of each 16-bit lane…
    __m256i ga = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(down, high_bytes), weight),
                                  _mm256_mulhi_epu16(_mm256_and_si256(up, high_bytes), keep));
    // … then blue and red.
    __m256i br = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(down, 8), weight),
                                  _mm256_mulhi_epu16(_mm256_slli_epi16(up, 8), keep));
    __m256i out = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(ga, 8), green), br);
    out = _mm256_blendv_epi8(out, up, _mm256_cmpeq_epi32(sdw, _mm256_setzero_si256()));
    return _mm256_blendv_epi8(out, down, _mm256_cmpeq_epi32(sdw, _mm256_set1_epi32(255)));
}

// Eight frame-buffer pixels under eight picture words. Runs of opaque or
// invisible pixels, the most of any sprite, skip the blend.
inline void treat8(__m256i up, uint32_t *target)
{
    const __m256i top = _mm256_set1_epi32(static_cast<int>(0xff000000));
    if (_mm256_testz_si256(up, top)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(target), up);
        return;
    }
    if (_mm256_testc_si256(up, top))
        return;
    __m256i down = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(target));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(target), mix(up, down));
}

// The same eight pixels worked out whatever their top bytes, for pixels
// that are put in place later: invisible pixels give `down` back.
inline __m256i treated8(__m256i up, __m256i down)
{
    const __m256i top = _mm256_set1_epi32(static_cast<int>(0xff000000));
    if (_mm256_testz_si256(up, top))
        return up;
    if (_mm256_testc_si256(up, top))
        return down;
    return mix(up, down);
}

// A shrunk sprite needs wide windows, and picking from one costs a blend
// and its mask per vector. Such a box is drawn in strips eight columns wide
// instead, each from its top row to its bottom one: a strip's window,
// permutation and masks are the same in every row, so they are worked out
// once and stay in registers. Strip i covers the screen columns 8i to 8i + 7.
//
// A Picker is made from a strip's columns, counted from its window's first
// one, and hands out the eight words that a window of `Picker::words` words
// holds there; strip_at keeps the window inside the picture row. Its loads
// are `Picker::grain` words wide.

// A frame's pictures together outgrow the second-level cache, and the rows
// of a shrunk sprite lie too far apart, and too unevenly, for the processor
// to guess the next: each row's words from..to are asked for this many rows
// before they are drawn.
const int rows_ahead = 4;

inline void prefetch_words(const uint32_t *row, int from, int to)
{
    const char *at = reinterpret_cast<const char *>(row + from);
    const char *end = reinterpret_cast<const char *>(row + to);
    at -= reinterpret_cast<uintptr_t>(at) % 64;
    for (; at < end; at += 64)
        _mm_prefetch(at, _MM_HINT_T0);
}

struct Strip {
    int base;      // the window's first picture column
    __m256i index; // each column's place in the window
};

Strip strip_at(const SpriteRows &job, int first, int words, int grain)
{
    const int32_t *columns = job.columns + first;
    Strip strip;
    strip.base = columns[0];
    if (strip.base > 128 - words)
        strip.base = 128 - words; // the window stays inside the row
    // A window that starts on a multiple of the vector's size loads each
    // vector from one cache line, not two: taken wherever the strip's
    // columns still fit in it.
    const int phase = static_cast<int>(reinterpret_cast<uintptr_t>(job.dessin) / 4 % grain);
    const int lined = strip.base - (strip.base + phase) % grain;
    if (lined >= 0 && columns[7] - lined < words)
        strip.base = lined;
    strip.index = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(columns)),
                                   _mm256_set1_epi32(strip.base));
    return strip;
}

// Neighbouring strips are drawn together, up to `Picker::together` of them
// (as many as the registers hold), sharing the walk down the rows; the last
// group takes along the `loose` columns (at most two) that follow it.
template <class Picker, int strips>
void draw_strip(const SpriteRows &job, int first, int loose)
{
    Picker pick[strips];
    const uint32_t *source[strips];
    __m256i up[strips];
    for (int s = 0; s < strips; s++) {
        up[s] = _mm256_setzero_si256();
        const Strip strip = strip_at(job, first + 8 * s, Picker::words, Picker::grain);
        pick[s] = Picker(strip.index);
        source[s] = job.dessin + strip.base;
    }
    const int after = first + 8 * strips;
    const uint32_t *single[2] = {job.dessin, job.dessin};
    for (int j = 0; j < loose; j++)
        single[j] = job.dessin + job.columns[after + j];
    uint32_t *target = job.target + first;
    const int span_from = static_cast<int>(source[0] - job.dessin);
    const int span_to = static_cast<int>(source[strips - 1] - job.dessin) + Picker::words;
    int shown = -1;
    for (int k = 0; k < job.count; k++, target += 320) {
        if (job.rows[k] != shown) {
            shown = job.rows[k];
            const int ahead = k + rows_ahead < job.count ? k + rows_ahead : job.count - 1;
            prefetch_words(job.dessin + job.rows[ahead] * 128, span_from, span_to);
            for (int s = 0; s < strips; s++)
                up[s] = pick[s](source[s] + shown * 128);
        }
        for (int s = 0; s < strips; s++)
            treat8(up[s], target + 8 * s);
        // One or two pixels cost less one by one than in a vector of eight,
        // which would hold registers that the pickers need.
        uint32_t *rest = target + 8 * strips;
        for (int j = 0; j < loose; j++)
            rest[j] = treat(single[j][shown * 128], rest[j]);
    }
}

// A remainder of one or two columns goes along with the last strips. A
// wider one is one more strip, worked out first from the frame
// buffer as it was and put in place after the others: where it overlaps
// them, both give the same words, and nothing is touched past the row's end.
template <class Picker>
void draw_strips(const SpriteRows &job)
{
    const int whole = job.width / 8;
    const int rest = job.width % 8;
    const int last = job.width - 8;
    const bool overlap = rest > 2;
    alignas(32) uint32_t held[200][8];
    if (overlap) {
        const Strip strip = strip_at(job, last, Picker::words, Picker::grain);
        const Picker pick(strip.index);
        const uint32_t *source = job.dessin + strip.base;
        const uint32_t *target = job.target + last;
        for (int k = 0; k < job.count; k++, target += 320) {
            __m256i down = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(target));
            _mm256_store_si256(reinterpret_cast<__m256i *>(held[k]),
                               treated8(pick(source + job.rows[k] * 128), down));
        }
    }
    for (int c = 0; c < whole;) {
        const int left = whole - c;
        const int strips = left < Picker::together ? left : Picker::together;
        const int loose = c + strips == whole && !overlap ? rest : 0;
        switch (strips) {
        case 1:
            draw_strip<Picker, 1>(job, 8 * c, loose);
            break;
        case 2:
            draw_strip<Picker, 2>(job, 8 * c, loose);
            break;
        default:
            draw_strip<Picker, 3>(job, 8 * c, loose);
            break;
        }
        c += strips;
    }
    if (overlap) {
        uint32_t *target = job.target + last;
        for (int k = 0; k < job.count; k++, target += 320)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(target),
                                _mm256_load_si256(reinterpret_cast<const __m256i *>(held[k])));
    }
}

// How far a strip's columns spread at most: some strip's last column less
// its first, as columns only grow along the row (the overlapping strip is
// looked at too). The box is at least eight columns wide.
inline int widest_strip(const SpriteRows &job)
{
    int span = job.columns[job.width - 1] - job.columns[job.width - 8];
    for (int first = 0; first + 8 <= job.width; first += 8)
        if (job.columns[first + 7] - job.columns[first] > span)
            span = job.columns[first + 7] - job.columns[first];
    return span;
}

inline void draw_each(const SpriteRows &job)
{
    for (int k = 0; k < job.count; k++) {
        const uint32_t *source = job.dessin + job.rows[k] * 128;
        uint32_t *target = job.target + k * 320;
        for (int i = 0; i < job.width; i++)
            target[i] = treat(source[job.columns[i]], target[i]);
    }
}

} // namespace
