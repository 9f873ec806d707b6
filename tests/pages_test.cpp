#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/format.h"
#include "platform/surface.h"

#include "sanitized.h"

namespace {

// Whether the system gives huge pages to memory that asks for them.
bool huge_pages_on_request()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// The flags of the mapping that holds the address, from /proc/self/smaps.
std::string mapping_flags(const void *address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        unsigned long first, end;
        // A mapping's first line starts with its range; its fields follow.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &first, &end) == 2)
            inside = first <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "(no mapping)";
}

bool advised_for_huge_pages(const void *address)
{
    std::istringstream flags(mapping_flags(address));
    std::string flag;
    while (flags >> flag)
        if (flag == "hg")
            return true;
    return false;
}

} // namespace

// Start-up writes a few megabytes of pictures and records that are new to
// the process; they come from memory advised for huge pages, which are far
// cheaper to touch first on a virtual machine than small ones.
TEST(Pages, WhatStartUpMakesAfterTheFirstPictureLiesInHugePageMemory)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap is prepared only with the GNU C library's allocator";
#endif
    if (address_sanitized)
        GTEST_SKIP() << "a sanitizer's allocator keeps a heap of its own";
    if (!huge_pages_on_request())
        GTEST_SKIP() << "this system gives no huge pages on request";

    Surface frame(320, 200, rgb32());
    // The snow tiles' records, each a heap block of its own, then the
    // pictures loaded next.
    std::vector<void *> records;
    for (int i = 0; i < 14; i++)
        records.push_back(std::malloc(65536 + 32));
    Surface picture(128, 128, rgb32());
    Surface backdrop(320, 200, rgb32());

    for (size_t i = 0; i < records.size(); i++)
        EXPECT_TRUE(advised_for_huge_pages(records[i])) << "record " << i << ": " << mapping_flags(records[i]);
    for (Surface *surface : {&frame, &picture, &backdrop}) {
        void *pixels = surface->lock();
        EXPECT_TRUE(advised_for_huge_pages(pixels))
            << surface->width() << "x" << surface->height() << ": " << mapping_flags(pixels);
        surface->unlock();
    }
    for (void *record : records)
        std::free(record);
}
