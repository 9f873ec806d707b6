/*
 * Maps whole pages with an inaccessible page at each end and places the block against the chosen
 * one.
 */
#include "guarded.h"

#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

GuardedBlock::GuardedBlock(size_t bytes, Edge edge)
{
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t inner = (bytes + page - 1) / page * page;
    mapped_ = inner + 2 * page;
    mapping_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED)
        throw std::runtime_error("mmap failed");
    auto *base = static_cast<char *>(mapping_);
    if (mprotect(base, page, PROT_NONE) != 0 || mprotect(base + page + inner, page, PROT_NONE) != 0) {
        // The destructor does not run when a constructor throws, so the mapping is released here.
        munmap(mapping_, mapped_);
        throw std::runtime_error("mprotect failed");
    }
    // With 4096-byte pages, 5000 bytes take 8192, and guard_after starts the block 3192 bytes into
    // them.
    data_ = edge == guard_before ? base + page : base + page + inner - bytes;
}

GuardedBlock::~GuardedBlock() { munmap(mapping_, mapped_); }
