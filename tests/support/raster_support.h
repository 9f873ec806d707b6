#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Indices of the elements of `words` that differ from `background`, ascending.
std::vector<int64_t> changed_words(const uint32_t *words, size_t count, uint32_t background);
std::vector<int64_t> changed_bytes(const unsigned char *bytes, size_t count, unsigned char background);

// The words a clipped line writes, sorted ascending, by the line walk taken
// one step at a time (row offset kept in ypos and moved by yadd): the slow
// reference that graph_lines.cpp must match. Positions are 64-bit so far-off lines can be checked too;
// every step of the line is walked, so keep the lines under 2^24 pixels.
// `delta` replaces the endpoints' slope, as linedeltac does.
std::vector<int64_t> reference_line_words(int x1, int y1, int x2, int y2,
                                          std::optional<float> delta = std::nullopt);
