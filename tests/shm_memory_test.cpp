// The memory a Wayland window's buffers live in, as a compositor gets it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "wayland/shm_buffers.h"

namespace {

// A compositor maps the pool and reads it at any time: were the memory cut
// short, its reads past the new end would fault and kill the compositor.
// Growing is harmless, and the program's own writes must still go through.
TEST(ShmMemory, IsSealedAgainstShrinkingAndOnlyThat)
{
    const size_t size = 320 * 200 * 4 * 2;
    const int fd = sealed_memory(size);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(fstat(fd, &status), 0);
    EXPECT_EQ(static_cast<size_t>(status.st_size), size);

    const int seals = fcntl(fd, F_GET_SEALS);
    EXPECT_TRUE(seals & F_SEAL_SHRINK);
    EXPECT_FALSE(seals & (F_SEAL_WRITE | F_SEAL_FUTURE_WRITE));

    errno = 0;
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size / 2)), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(ftruncate(fd, 0), -1);

    void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto *bytes = static_cast<uint8_t *>(memory);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[size - 1], 0);
    bytes[size - 1] = 0xff;
    EXPECT_EQ(bytes[size - 1], 0xff);
    munmap(memory, size);
    // Nothing of it leaks into a program the demo might start.
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    close(fd);
}

// wl_shm_pool's size is a 32-bit int. Whatever sizes a compositor's
// configure or output leads to, the pool is refused with its one line
// before anything is multiplied past 64 bits, mapped or sent (no
// compositor is needed to get there).
TEST(ShmMemory, APoolPastWhatA32BitSizeTellsIsRefusedWhole)
{
    const struct {
        int count, width, height;
    } cases[] = {
        {2, 16384, 16384},      // 2 GiB: one byte too many
        {1, 23171, 23171},      // one buffer alone past it
        {2, INT_MAX, INT_MAX},  // a product past 64 bits
        {INT_MAX, 1 << 20, 1},  // many small ones
        {2, INT_MAX / 4 + 1, 1} // a row's bytes past 32 bits
    };
    for (const auto &c : cases) {
        const std::string size =
            std::to_string(c.count) + " buffers of " + std::to_string(c.width) + "x" + std::to_string(c.height);
        try {
            ShmBuffers buffers(nullptr, nullptr, c.count, c.width, c.height);
            ADD_FAILURE() << size << " were made";
        } catch (const Error &error) {
            EXPECT_EQ(std::string(error.message()), "could not make the Wayland window's shared memory: " + size +
                                                        " exceed the 2 GiB a pool may have");
        }
    }
}

} // namespace
