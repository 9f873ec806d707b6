#include "files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *kind_of(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

} // namespace

OpenedFile open_file_to_read(const char *path)
{
    OpenedFile opened;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0) {
        opened.error = errno;
        // A socket cannot be opened at all: say what it is rather than why not.
        if (stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
            opened.not_a_file = kind_of(status.st_mode);
        return opened;
    }
    if (fstat(fd, &status) != 0) {
        opened.error = errno;
        close(fd);
        return opened;
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        opened.not_a_file = kind_of(status.st_mode);
        close(fd);
        return opened;
    }
    opened.fd = fd;
    opened.directory = S_ISDIR(status.st_mode);
    return opened;
}

FileDescriptor::~FileDescriptor()
{
    if (fd >= 0)
        close(fd);
}
