/*
 * Checks Surface through its public calls: what fresh memory reads as, how lock and unlock must
 * pair, and what copy does with equal and different sizes. Most tests lock a surface, fill or read
 * it as 32-bit words, and unlock it before the next use. Misuse is checked by the text of the
 * Error, or by what reaches stderr when a destructor finds the lock still held.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/surface.h"

namespace {

// Returns the text of the Error that action throws, or a marker text when it throws none, so a
// missing error shows up as a plain mismatch. Other exception types pass through. The plain
// function pointer accepts only lambdas that capture nothing.
std::string message_of(void (*action)())
{
    try {
        action();
    } catch (const Error &error) {
        return error.message();
    }
    return "(no error)";
}

} // namespace

TEST(Surface, StartsClearedWithTightPitch)
{
    // Seven words of 4 bytes make 28 with no padding, which is why the 21 words can be read below
    // as one run.
    Surface surface(7, 3, rgb32());
    EXPECT_EQ(surface.pitch(), 28);
    auto *words = static_cast<uint32_t *>(surface.lock());
    for (int i = 0; i < 21; i++)
        EXPECT_EQ(words[i], 0u) << i;
    surface.unlock();
}

TEST(Surface, ReadsBlackUntilWrittenWhateverItsMemoryHeld)
{
    // The memory of a surface just released is the likeliest to come back.
    for (int round = 0; round < 2; round++) {
        {
            // The inner scope destroys this surface before fresh is built, so the allocator can
            // hand the same block back.
            Surface used(64, 64, rgb32());
            auto *words = static_cast<uint32_t *>(used.lock());
            for (int i = 0; i < 64 * 64; i++)
                words[i] = 0xdeadbeefu;
            used.unlock();
        }
        Surface fresh(64, 64, rgb32());
        Surface target(64, 64, rgb32());
        auto *words = static_cast<uint32_t *>(target.lock());
        // Filled with something other than black, so a copy that wrote nothing would fail the
        // check.
        for (int i = 0; i < 64 * 64; i++)
            words[i] = 0x12345678u;
        target.unlock();
        if (round == 0) {
            fresh.copy(target); // read by a copy before any lock
        } else {
            // The second round makes lock the first reader of fresh instead of copy.
            const auto *seen = static_cast<const uint32_t *>(fresh.lock());
            std::memcpy(target.lock(), seen, 64 * 64 * 4);
            target.unlock();
            fresh.unlock();
        }
        const auto *copied = static_cast<const uint32_t *>(target.lock());
        for (int i = 0; i < 64 * 64; i++)
            ASSERT_EQ(copied[i], 0u) << "round " << round << ", word " << i;
        target.unlock();
    }
}

TEST(Surface, LockErrors)
{
    EXPECT_EQ(message_of([] {
                  Surface surface(4, 4, rgb32());
                  surface.lock();
                  // This throws with the first lock still held, so the surface is destroyed locked
                  // while the Error unwinds. The Error must still reach message_of.
                  surface.lock();
              }),
              "surface is already locked");
    EXPECT_EQ(message_of([] {
                  Surface surface(4, 4, rgb32());
                  surface.unlock();
              }),
              "surface is not locked");
    EXPECT_EQ(message_of([] { Surface surface(0, 4, rgb32()); }), "zero surface size");
    EXPECT_EQ(message_of([] { Surface surface(4, -1, rgb32()); }), "zero surface size");
    // 2^40 pixels of 4 bytes are 2^42 bytes; a size worked out in 32 bits would wrap to 0.
    EXPECT_EQ(message_of([] { Surface surface(1 << 20, 1 << 20, rgb32()); }),
              "could not allocate surface pixels");
    EXPECT_EQ(message_of([] { Format format(12, 0xf00, 0xf0, 0xf, 0); }), "unsupported bits per pixel");
}

// A destructor does not throw: a surface destroyed while locked ends the
// process with the line and status an Error reported by the program would.
TEST(Surface, DestroyingALockedSurfaceEndsTheRunWithOneLine)
{
    // The statement runs in a child process, so its exit leaves the test program running. The
    // pattern is anchored at both ends: any further output fails it.
    EXPECT_EXIT(
        {
            Surface surface(4, 4, rgb32());
            surface.lock();
        },
        testing::ExitedWithCode(1), "^error: surface is still locked\n$");
}

TEST(Surface, LockedSurfaceDuringUnwindingIsOnlyReported)
{
    // A second exception from the destructor would end in std::terminate.
    testing::internal::CaptureStderr();
    EXPECT_THROW(
        {
            Surface surface(4, 4, rgb32());
            surface.lock();
            throw Error("first");
        },
        Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: surface is still locked\n");
}

TEST(Surface, CopyWithEqualFormatsKeepsEveryBit)
{
    Surface source(5, 4, rgb32());
    auto *words = static_cast<uint32_t *>(source.lock());
    // The first word is 0x9e3779b9, so a copy that dropped the top byte would be caught.
    for (int i = 0; i < 20; i++)
        words[i] = 0x9e3779b9u * (i + 1);
    source.unlock();

    Surface destination(5, 4, rgb32());
    source.copy(destination);
    auto *copied = static_cast<uint32_t *>(destination.lock());
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(copied[i], 0x9e3779b9u * (i + 1)) << i;
    destination.unlock();
}

TEST(Surface, CopyStretchesNearest)
{
    Surface source(2, 2, rgb32());
    auto *words = static_cast<uint32_t *>(source.lock());
    words[0] = 0xff000001;
    words[1] = 2;
    words[2] = 3;
    words[3] = 4;
    source.unlock();

    Surface destination(4, 4, rgb32());
    source.copy(destination);
    auto *out = static_cast<uint32_t *>(destination.lock());
    // Each source word covers a block of two by two: the pixel at (2, 1) comes from source (1, 0),
    // which holds 2. The 0xff top byte must survive stretching too.
    const uint32_t expected[16] = {0xff000001, 0xff000001, 2, 2, 0xff000001, 0xff000001, 2, 2,
                                   3,          3,          4, 4, 3,          3,          4, 4};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(out[i], expected[i]) << i;
    destination.unlock();
}
