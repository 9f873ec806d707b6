/*
 * Opens paths without waiting and puts into words what kind of thing a path names.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_to_read(const char *path)
{
    // Without O_NONBLOCK, a FIFO with no writer would block here.
    return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

const char *file_kind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a directory";
    return "not a file";
}

const char *unopenable_kind(const char *path)
{
    struct stat status;
    // A failing stat overwrites errno, so save the open error beforehand.
    if (stat(path, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return nullptr;
    return file_kind(status.st_mode);
}

FileDescriptor::~FileDescriptor()
{
    // A failed open's -1 is skipped.
    if (fd >= 0)
        close(fd);
}
