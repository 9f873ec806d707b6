#pragma once

#include <cstddef>
#include <memory>

struct wl_shm;
struct wl_buffer;
struct wl_event_queue;

// A memfd of `size` bytes, all 0, sealed against shrinking: a compositor
// that maps it can never find its mapping cut short under it. The caller
// closes it. Throws Error when it cannot be had.
int sealed_memory(size_t size);

// One buffer of a ShmBuffers set: XRGB8888 pixels the compositor reads.
struct ShmBuffer {
    wl_buffer *buffer = nullptr;
    void *pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
    // Attached and not yet given back by wl_buffer.release: the compositor
    // may still read it, so nothing is written into it. Set by whoever
    // attaches it; cleared by the release, which only a busy buffer gets.
    bool busy = false;
    // What the owner last drew around the picture in it; theirs to use.
    long drawn_layout = -1;
};

// `count` buffers of width × height XRGB8888 pixels in one pool of a memfd,
// all 0 to begin with. Their release events go to `releases` (null: the
// display's default queue), so that whoever waits for one can do so without
// handling anything else. The memfd is sealed against shrinking: the
// compositor reads it without fear of a fault. The buffers last as long as
// the set; a set of another size is a new set (the compositor keeps reading
// a buffer it still holds from its own mapping of the pool). Throws Error
// when the memory cannot be had, or the pool would pass the 2 GiB its
// 32-bit size can tell.
class ShmBuffers {
public:
    ShmBuffers(wl_shm *shm, wl_event_queue *releases, int count, int width, int height);
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers &) = delete;
    ShmBuffers &operator=(const ShmBuffers &) = delete;

    int count() const { return count_; }
    ShmBuffer &operator[](int index) { return buffers[index]; }
    // A buffer the compositor is not reading, -1 when all are busy.
    int free_buffer() const;

private:
    int count_;
    std::unique_ptr<ShmBuffer[]> buffers;
    void *memory = nullptr;
    size_t size = 0;
};
