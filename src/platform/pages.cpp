/*
 * Asks the kernel to populate the whole pages inside a block, ready for writing.
 */
#include "pages.h"

#include <sys/mman.h>

#include <cstdint>

void map_in(void *block, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    // Small blocks are not worth the call.
    const uintptr_t page = 4096;
    // A block at 0x1100 of 0x8000 bytes gives 0x2000 to 0x9000, seven pages.
    uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
    if (end > first + 4 * page)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)size;
#endif
}
