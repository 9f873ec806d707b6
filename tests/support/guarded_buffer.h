#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// An array of `count` elements between two inaccessible pages: a stray
// access past either end faults at once, sanitizer or not. The array sits
// flush against one guard page (the end one unless asked otherwise), so
// that side is caught from the very first element beyond it; the other side
// is caught from the next page boundary on.
template <class T>
class GuardedBuffer {
public:
    enum class Flush { end, start };

    explicit GuardedBuffer(size_t count, Flush flush = Flush::end) : count_(count)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t bytes = count * sizeof(T);
        const size_t inner = (bytes + page - 1) / page * page;
        total_ = inner + 2 * page;
        void *base = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            throw std::runtime_error("mmap failed for a guarded buffer");
        base_ = static_cast<unsigned char *>(base);
        if (mprotect(base_, page, PROT_NONE) != 0 ||
            mprotect(base_ + page + inner, page, PROT_NONE) != 0) {
            munmap(base_, total_);
            throw std::runtime_error("mprotect failed for a guarded buffer");
        }
        data_ = reinterpret_cast<T *>(base_ + page + (flush == Flush::end ? inner - bytes : 0));
    }
    ~GuardedBuffer() { munmap(base_, total_); }
    GuardedBuffer(const GuardedBuffer &) = delete;
    GuardedBuffer &operator=(const GuardedBuffer &) = delete;

    T *data() { return data_; }
    size_t size() const { return count_; }
    T &operator[](size_t i) { return data_[i]; }

    // Doubling copies: fast even in an unoptimised sanitizer build.
    void fill(T value)
    {
        if (count_ == 0)
            return;
        data_[0] = value;
        for (size_t done = 1; done < count_;) {
            const size_t chunk = done < count_ - done ? done : count_ - done;
            std::memcpy(data_ + done, data_, chunk * sizeof(T));
            done += chunk;
        }
    }

private:
    unsigned char *base_ = nullptr;
    size_t total_ = 0;
    T *data_ = nullptr;
    size_t count_ = 0;
};
