#pragma once

#include <cstddef>

// Maps in, in one call, the whole pages of a block about to be written
// whole: on this kind of machine a first touch costs a fault a page, many
// times what mapping them together does. Only a hint: where the system has
// no such call, or refuses it, the pages come one fault at a time as before.
void map_in(void *block, size_t size);
