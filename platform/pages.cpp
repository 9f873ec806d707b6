#include "pages.h"

#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

const uintptr_t page = 4096;

uintptr_t round_down(uintptr_t value, uintptr_t step) { return value & ~(step - 1); }
uintptr_t round_up(uintptr_t value, uintptr_t step) { return round_down(value + step - 1, step); }

// A sanitizer brings an allocator of its own, which keeps no heap to prepare.
#if defined(__SANITIZE_ADDRESS__)
#define DORBO3_LIBC_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORBO3_LIBC_ALLOCATOR 0
#endif
#endif
#ifndef DORBO3_LIBC_ALLOCATOR
#define DORBO3_LIBC_ALLOCATOR 1
#endif

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && DORBO3_LIBC_ALLOCATOR
const uintptr_t huge_page = uintptr_t(2) << 20;

// Leads up to a huge-page boundary in the heap's free end, so that what is
// handed out after it starts on that boundary. Never given back: all but
// its first pages stay untouched, so it costs address space only.
void *lead_in;

void put_heap_on_large_pages()
{
    // Pictures (up to 256 KB) and the lead-in stay in the heap rather than
    // getting mappings of their own, and the heap grows several huge pages
    // at a time.
    const size_t growth = 8 << 20;
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TOP_PAD, static_cast<int>(growth));

    // A block too large for any free list comes from the heap's free end
    // and makes the heap grow. The allocator then writes the free end's
    // header just past the block: a page touched there would keep the huge
    // page around it from being used, so the boundary is taken above it.
    const size_t probe = 256 << 10;
    uintptr_t end_before = reinterpret_cast<uintptr_t>(sbrk(0));
    void *block = std::malloc(probe);
    if (!block)
        return;
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    // Some other allocator, or a heap that did not grow: nothing here is
    // known to be the heap's, so nothing is advised.
    if (end < end_before + growth || start >= end) {
        std::free(block);
        return;
    }
    // Grown in place into the free end, the block becomes the lead-in. The
    // allocator keeps one word of size before each block, so a lead-in one
    // word short of the distance ends where the next block's header starts,
    // and that block starts on the boundary.
    uintptr_t boundary = round_up(start + probe + 64, huge_page);
    void *grown = std::realloc(block, boundary - start - sizeof(size_t));
    if (!grown) {
        std::free(block);
        return;
    }
    if (reinterpret_cast<uintptr_t>(grown) != start) {
        std::free(grown);
        return;
    }
    lead_in = grown;
    uintptr_t last = round_down(reinterpret_cast<uintptr_t>(sbrk(0)), huge_page);
    if (last > boundary)
        madvise(reinterpret_cast<void *>(boundary), last - boundary, MADV_HUGEPAGE);
}
#else
void put_heap_on_large_pages() {}
#endif

void map_in(void *block, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    // Small blocks are not worth the call.
    uintptr_t first = round_up(reinterpret_cast<uintptr_t>(block), page);
    uintptr_t end = round_down(reinterpret_cast<uintptr_t>(block) + size, page);
    if (end > first + 4 * page)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)size;
#endif
}

// zlib's 32 KiB window is the largest of the decoder's blocks.
alignas(16) unsigned char scratch[96 << 10];
size_t scratch_used = 0;
bool scratch_taken = false;

} // namespace

uint8_t *new_block_written_whole(size_t size)
{
    static const bool prepared = (put_heap_on_large_pages(), true);
    (void)prepared;
    auto *block = new (std::nothrow) uint8_t[size];
    if (block)
        map_in(block, size);
    return block;
}

ScratchHold::ScratchHold()
{
    if (!scratch_taken) {
        scratch_taken = held = true;
        scratch_used = 0;
    }
}

ScratchHold::~ScratchHold()
{
    if (held)
        scratch_taken = false;
}

void *ScratchHold::allocate(size_t size)
{
    size_t rounded = (size + 15) & ~size_t(15);
    if (!held || size == 0 || rounded > sizeof scratch - scratch_used)
        return nullptr;
    void *block = scratch + scratch_used;
    scratch_used += rounded;
    return block;
}

bool ScratchHold::owns(const void *block)
{
    const auto *bytes = static_cast<const unsigned char *>(block);
    return bytes >= scratch && bytes < scratch + sizeof scratch;
}
