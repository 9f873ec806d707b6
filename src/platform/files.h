#pragma once

#include <sys/types.h>

// Files the console and the image kit read: a FIFO or a device put in a
// file's place is refused, never waited on. Opening a FIFO blocks until a
// writer comes, and /dev/zero never ends.

// open() for reading that returns at once whatever the path names; check
// what it is with fstat before reading. -1 with errno set when it fails.
int open_to_read(const char *path);

// "a FIFO", "a character device", … for a message about what is not a file.
const char *file_kind(mode_t mode);

// What the path names when open_to_read() failed on something there that is
// neither a file nor a directory (a socket cannot be opened at all); null
// when it is not that.
const char *unopenable_kind(const char *path);

// Closes its descriptor when it goes.
struct FileDescriptor {
    int fd;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
};
