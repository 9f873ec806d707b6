/*
 * Checks read_small_file against real files on disk: what it returns within its size limit, and
 * the exact error text when it refuses. Each test gets its own temporary directory, fills it with
 * files or special entries, and compares either the returned bytes or the text that failure()
 * catches. The directory goes away with the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/file.h"
#include "support.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    std::string dir = make_temp_dir("file");

    // remove_all deletes symbolic links themselves and does not follow them, so the link to
    // /dev/zero made below leaves the device alone.
    ~FileTest() override { std::filesystem::remove_all(dir); }

    // The temporary stream is closed at the end of its statement, so the bytes are in the file
    // before the path is returned. Writing the same name again replaces the old contents.
    std::string write(const std::string &name, const std::string &bytes)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The message read_small_file throws, or "" when it returns.
    static std::string failure(const std::string &path, size_t limit)
    {
        // Only Error is caught; an exception of another type escapes and fails the test.
        try {
            read_small_file(path.c_str(), limit);
        } catch (const Error &error) {
            return error.message();
        }
        return "";
    }
};

TEST_F(FileTest, ReadsEveryByteUpToTheLimitAndRefusesOneMore)
{
    struct Case {
        std::string bytes;
        size_t limit;
    };
    const std::string large(200 * 1024 + 3, 'x'); // over several reads
    // The limit is inclusive, so a file of exactly that size passes. The six-byte case holds a
    // NUL, a CR LF pair and 0xff, which would expose text handling. The largest size_t would wrap
    // to 0 if one were added to it.
    const Case cases[] = {
        {"", 0},
        {"", 10},
        {std::string("a\0b\r\n\xff", 6), 6},
        {"0 1 2", 100},
        {large, large.size()},
        {large, static_cast<size_t>(-1)},
    };
    for (const Case &c : cases) {
        std::string path = write("small", c.bytes);
        EXPECT_EQ(read_small_file(path.c_str(), c.limit), c.bytes)
            << c.bytes.size() << " bytes, limit " << c.limit;
    }
    // Each file is one byte over its limit: 1 byte against 0, 6 against 5, and 204803 against
    // 204802.
    for (size_t limit : {size_t(0), size_t(5), large.size() - 1}) {
        std::string path = write("large", limit == 0 ? "x" : limit == 5 ? "123456" : large);
        EXPECT_EQ(failure(path, limit),
                  "could not read " + path + ": larger than " + std::to_string(limit) + " bytes");
    }
}

TEST_F(FileTest, WhatIsNoFileIsRefusedNamingItWithoutWaitingOnIt)
{
    std::string missing = dir + "/missing";
    std::string folder = dir + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string fifo = dir + "/fifo";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string socket = dir + "/socket";
    make_socket_file(socket);
    std::string device = dir + "/device";
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    std::string loop = dir + "/loop";
    // The link points to itself, so resolving it fails with ELOOP.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);

    struct Case {
        std::string path, message;
    };
    // The missing file and the loop must fail as "could not open", the other four as "could not
    // read".
    const Case cases[] = {
        {missing, "could not open " + missing + ": No such file or directory"},
        {loop, "could not open " + loop + ": Too many levels of symbolic links"},
        {folder, "could not read " + folder + ": Is a directory"},
        {fifo, "could not read " + fifo + ": Not a regular file (a FIFO)"},
        {device, "could not read " + device + ": Not a regular file (a character device)"},
        {socket, "could not read " + socket + ": Not a regular file (a socket)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure(c.path, 1024), c.message);
}

} // namespace
