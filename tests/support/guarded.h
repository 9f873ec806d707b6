#pragma once

#include <cstddef>

// A block of memory that ends (or starts) exactly at an inaccessible page,
// so that the first access beyond that edge faults, in any build.
class GuardedBlock {
public:
    enum Edge { guard_after, guard_before };

    GuardedBlock(size_t bytes, Edge edge);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock &) = delete;
    GuardedBlock &operator=(const GuardedBlock &) = delete;

    void *data() const { return data_; }

private:
    void *mapping_;
    size_t mapped_;
    void *data_;
};
