#pragma once

#include <cstddef>
#include <cstring>

#include "guarded.h"

// A typed array of `count` elements in a GuardedBlock: an access past the
// guarded edge (the end unless asked otherwise) faults at its first element;
// the other side faults from the next page boundary on.
template <class T>
class GuardedBuffer {
public:
    enum class Flush { end, start };

    explicit GuardedBuffer(size_t count, Flush flush = Flush::end)
        : block_(count * sizeof(T), flush == Flush::end ? GuardedBlock::guard_after : GuardedBlock::guard_before),
          count_(count)
    {
    }

    T *data() { return static_cast<T *>(block_.data()); }
    size_t size() const { return count_; }
    T &operator[](size_t i) { return data()[i]; }

    // Doubling copies: fast even in an unoptimised sanitizer build.
    void fill(T value)
    {
        if (count_ == 0)
            return;
        T *values = data();
        values[0] = value;
        for (size_t done = 1; done < count_;) {
            const size_t chunk = done < count_ - done ? done : count_ - done;
            std::memcpy(values + done, values, chunk * sizeof(T));
            done += chunk;
        }
    }

private:
    GuardedBlock block_;
    size_t count_;
};
