/*
 * Finds which elements of a buffer differ from a background value, and computes which words a line
 * covers on a 320 by 200 screen. The line advances one pixel at a time along its longer axis and
 * accumulates a float slope for the other. Both results are ascending indices, a word's being y *
 * 320 + x, so a drawn buffer can be compared directly with the reference.
 */
#include "raster_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Compares a block at a time with memcmp and looks closer only where a block
// differs: the tests scan whole frame buffers thousands of times, also in
// unoptimised sanitizer builds.
template <class T>
std::vector<int64_t> changed(const T *values, size_t count, T background)
{
    const size_t block = 256;
    const std::vector<T> plain(block, background);
    std::vector<int64_t> found;
    for (size_t start = 0; start < count; start += block) {
        // The last block may be short: 600 elements give 256, 256 and 88.
        const size_t length = std::min(block, count - start);
        if (std::memcmp(values + start, plain.data(), length * sizeof(T)) == 0)
            continue;
        for (size_t i = start; i < start + length; i++)
            if (values[i] != background)
                found.push_back(static_cast<int64_t>(i));
    }
    return found;
}

} // namespace

std::vector<int64_t> changed_words(const uint32_t *words, size_t count, uint32_t background)
{
    return changed(words, count, background);
}

std::vector<int64_t> changed_bytes(const unsigned char *bytes, size_t count, unsigned char background)
{
    return changed(bytes, count, background);
}

std::vector<int64_t> reference_line_words(int x1_in, int y1_in, int x2_in, int y2_in, std::optional<float> delta)
{
    int64_t x1 = x1_in, y1 = y1_in, x2 = x2_in, y2 = y2_in;
    std::vector<int64_t> words;
    int64_t delta1 = y2 - y1;
    int64_t delta2 = x2 - x1;
    if (std::llabs(delta1) < std::llabs(delta2)) {
        if (delta2 < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            delta1 = -delta1;
            delta2 = -delta2;
        }
        // Both deltas are exact floats below 2^24, and a float division
        // rounds the exact quotient once.
        float a = delta ? *delta : static_cast<float>(delta1) / static_cast<float>(delta2);
        const float a1 = a;
        int64_t xtmp = x1;
        int64_t ytmp = y1 + static_cast<int64_t>(a);
        int64_t ypos = ytmp * 320;
        const int64_t yadd = a < 0 ? -320 : 320;
        // (0,0) to (4,2) has slope 0.5 and gives 1, 322, 323 and 644: the left end is left out,
        // the right end is included, and the cast cuts towards zero.
        for (int64_t i = 1; i <= delta2; i++) {
            const int64_t oldytmp = ytmp;
            ytmp = y1 + static_cast<int64_t>(a);
            if (ytmp != oldytmp)
                ypos += yadd;
            xtmp++;
            if (xtmp >= 0 && xtmp <= 319 && ytmp >= 0 && ytmp <= 199)
                words.push_back(xtmp + ypos);
            // Repeated float addition carries the rounding of earlier steps along; i * a1 could
            // cut to a different row.
            a = a + a1;
        }
    } else {
        if (delta1 < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            delta1 = -delta1;
            delta2 = -delta2;
        }
        // In this branch |delta2| <= |delta1|, so zero means that both ends coincide: there are no
        // words, and the division below is avoided.
        if (delta1 == 0)
            return words;
        float a = delta ? *delta : static_cast<float>(delta2) / static_cast<float>(delta1);
        const float a1 = a;
        int64_t ytmp = y1;
        int64_t ypos = ytmp * 320;
        for (int64_t i = 1; i <= delta1; i++) {
            const int64_t xtmp = x1 + static_cast<int64_t>(a);
            ytmp++;
            ypos += 320;
            if (xtmp >= 0 && xtmp <= 319 && ytmp >= 0 && ytmp <= 199)
                words.push_back(xtmp + ypos);
            a = a + a1;
        }
    }
    // A line that rises to the right yields its words from the lowest row upwards, hence the sort.
    std::sort(words.begin(), words.end());
    return words;
}
