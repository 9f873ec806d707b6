#pragma once

#include <cstddef>
#include <string>

// Files the console, the image kit and the demo read: a FIFO or a device
// put in a file's place is refused, never waited on. Opening a FIFO blocks
// until a writer comes, and /dev/zero never ends. The demo reads its files
// through read_small_file() in the face (platform/file.h).

// A path opened for reading, or why it was not.
struct OpenedFile {
    int fd = -1; // open on a regular file or a directory
    bool directory = false;
    // What the path names where that is neither ("a FIFO", "a character
    // device", …), for a message; the file is then not open.
    const char *not_a_file = nullptr;
    int error = 0; // errno where it could not be opened otherwise
};

// Opens the path for reading and returns at once, whatever it names; the
// caller closes fd.
OpenedFile open_file_to_read(const char *path);

// Reads from fd until the end of the file, or until one byte more than
// `limit` is in `bytes` (which tells a file over the limit); returns 0, or
// errno where a read failed.
int read_up_to(int fd, size_t limit, std::string &bytes);

// Closes its descriptor when it goes.
struct FileDescriptor {
    int fd;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
};
