#pragma once

#include <cstddef>

// Maps in, in one call, the whole pages of a block about to be written
// whole: on this kind of machine a first touch costs a fault a page, many
// times what mapping them together does. Only a hint: where the system has
// no such call, or refuses it, the pages come one fault at a time as before.
void map_in(void *block, size_t size);

// Puts the next few megabytes the heap hands out on huge pages, once per
// process; later calls do nothing. Start-up writes pictures and records it
// has never touched, and on a virtual machine a first touch costs about
// 10 us for each 4 KiB page but about 150 us for a whole 2 MiB one. Only a
// hint, and only with the C library's own allocator on a heap that grows in
// one piece: anywhere else (a sanitizer's or valgrind's allocator, a heap
// that cannot grow) it changes nothing.
void prefer_large_pages();
