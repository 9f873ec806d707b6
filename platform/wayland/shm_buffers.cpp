/*
 * Carves one shared memory file into equally sized pixel buffers and tracks which of them the
 * compositor still holds. The constructor maps the file that sealed_memory() makes and hands the
 * same descriptor to the compositor, so pixels written through the mapping reach it without a
 * copy. Each buffer's release event clears its busy flag, which free_buffer() reads; the flag is
 * set outside this code, by whoever attaches the buffer.
 */
#include "wayland/shm_buffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <wayland-client.h>

#include "platform/error.h"

namespace {

void on_release(void *data, wl_buffer *)
{
    auto *buffer = static_cast<ShmBuffer *>(data);
    assert(buffer->busy && "wl_buffer.release for a buffer the compositor was not reading");
    buffer->busy = false;
}

const wl_buffer_listener buffer_listener = {on_release};

Error no_memory(const char *what)
{
    return Error(std::string("could not make the Wayland window's shared memory: ") + what + ": " +
                 std::strerror(errno));
}

} // namespace

int sealed_memory(size_t size)
{
    int fd = memfd_create("dorbo3-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        throw no_memory("memfd_create");
    // Sealed once sized: nobody can cut the memory from under a reader.
    const char *failed = nullptr;
    if (ftruncate(fd, static_cast<off_t>(size)) < 0)
        failed = "ftruncate";
    else if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) < 0)
        failed = "sealing it against shrinking";
    if (failed) {
        // Built before close(), which may overwrite the errno that the message is made from.
        Error error = no_memory(failed);
        close(fd);
        throw error;
    }
    return fd;
}

ShmBuffers::ShmBuffers(wl_shm *shm, wl_event_queue *releases, int count, int width, int height) : count_(count)
{
    // wl_shm_pool's size is a 32-bit int: a larger pool cannot be told.
    // Bounded one factor at a time, so the product cannot overflow first.
    if (width < 1 || height < 1 || count < 1 || width > INT32_MAX / 4 || height > INT32_MAX / (width * 4) ||
        count > INT32_MAX / (int64_t{width} * 4 * height))
        throw Error("could not make the Wayland window's shared memory: " + std::to_string(count) +
                    " buffers of " + std::to_string(width) + "x" + std::to_string(height) +
                    " exceed the 2 GiB a pool may have");
    buffers.reset(new ShmBuffer[count]);
    const int pitch = width * 4;
    // For 3 buffers of 320x240 the pitch is 1280 bytes, each buffer takes 307200 and the pool
    // 921600, with buffers starting at 0, 307200 and 614400. The check above keeps the total
    // within INT32_MAX, so the narrowing casts below lose nothing.
    const size_t each = static_cast<size_t>(pitch) * height;
    size = each * count;
    int fd = sealed_memory(size);
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        // The destructor does not run when a constructor throws, so the descriptor is closed by
        // hand.
        Error error = no_memory("mmap");
        close(fd);
        throw error;
    }
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    for (int i = 0; i < count; i++) {
        ShmBuffer &buffer = buffers[i];
        buffer.width = width;
        buffer.height = height;
        buffer.pitch = pitch;
        buffer.pixels = static_cast<char *>(memory) + each * i;
        buffer.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(each * i), width, height, pitch,
                                                  WL_SHM_FORMAT_XRGB8888);
        // Before it is ever attached, so no release can reach another queue.
        if (releases)
            wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(buffer.buffer), releases);
        // The listener keeps this element's address, so the array must never be reallocated while
        // its buffers live.
        wl_buffer_add_listener(buffer.buffer, &buffer_listener, &buffer);
    }
    // The buffers keep the pool's memory; the compositor has its own mapping.
    wl_shm_pool_destroy(pool);
    // The mapping outlives the descriptor, and libwayland duplicated it when the request was
    // queued.
    close(fd);
}

ShmBuffers::~ShmBuffers()
{
    // Once the proxies are gone no release can write to the elements, which are freed after this
    // body.
    for (int i = 0; i < count_; i++)
        wl_buffer_destroy(buffers[i].buffer);
    munmap(memory, size);
}

int ShmBuffers::free_buffer() const
{
    // The lowest free index wins. A flag changes only when release events are dispatched, so
    // calling this in a loop without dispatching finds nothing new.
    for (int i = 0; i < count_; i++)
        if (!buffers[i].busy)
            return i;
    return -1;
}
