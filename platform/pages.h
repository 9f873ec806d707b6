#pragma once

#include <cstddef>
#include <cstdint>

// The start-up tricks, in one place. A start writes about 3 MB it has never
// touched, the pictures and the sprite records, and on a virtual machine a
// first touch costs about 10 us for each 4 KiB page but about 150 us for a
// whole 2 MiB one; and it decodes thirteen pictures whose decoder needs the
// same few blocks of working memory each time. Everything here is only a
// hint: where the system has no such call, or refuses it, memory comes as
// it would have without it.

// Memory for a block that is written whole soon after (a picture), or null
// when there is none; free it with delete[]. The first call puts the next
// few megabytes the heap hands out on huge pages, once per process, so the
// records and pictures made after it land there too; that works only with
// the C library's own allocator on a heap that grows in one piece (not under
// a sanitizer's or valgrind's allocator). The block's own pages are then
// mapped in one call rather than one fault a page.
uint8_t *new_block_written_whole(size_t size);

// Working memory for one picture decode at a time, reused from picture to
// picture rather than handed back to the system and faulted in afresh. A
// holder takes the block if no other holder has it; allocate() serves from
// it what fits and gives null for the rest (which the caller takes from the
// heap); the whole block is free again when the holder goes.
class ScratchHold {
public:
    ScratchHold();
    ~ScratchHold();
    ScratchHold(const ScratchHold &) = delete;
    ScratchHold &operator=(const ScratchHold &) = delete;

    void *allocate(size_t size);
    // Whether a block came from the scratch memory (and must not be freed).
    static bool owns(const void *block);

private:
    bool held = false;
};
