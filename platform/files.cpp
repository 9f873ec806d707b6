/*
 * Opens paths for reading without blocking on special files, and reads whole files up to a size
 * limit. Opening and reading report failures as values; read_small_file runs one after the other
 * and turns each such failure into an Error that names the path.
 */
#include "files.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/file.h"
#include "printable.h"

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
        // Saved at once, as the stat below may change errno.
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

// Returns 0, or the errno of the failed read. A file over the limit is no error here: bytes then
// holds exactly limit + 1 bytes, which the caller has to test for.
int read_up_to(int fd, size_t limit, std::string &bytes)
{
    // A chunk at a time, so that a large limit reserves nothing up front.
    const size_t chunk = 64 * 1024;
    bytes.clear();
    for (;;) {
        size_t had = bytes.size();
        if (had > limit)
            return 0;
        // The extra byte tells a file of exactly the limit from a longer one: with a limit of 10,
        // the first read asks for 11.
        size_t room = limit - had < chunk ? limit - had + 1 : chunk;
        bytes.resize(had + room);
        ssize_t count = read(fd, &bytes[had], room);
        // Cuts off the part that was not filled, also after a failure, so a retry after EINTR goes
        // on from the same place.
        bytes.resize(had + (count > 0 ? static_cast<size_t>(count) : 0));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return 0;
    }
}

std::string read_small_file(const char *path, size_t limit)
{
    auto failed = [path](const char *what, const std::string &reason) {
        return Error(std::string(what) + " " + printable(path) + ": " + reason);
    };
    OpenedFile opened = open_file_to_read(path);
    // Owns the descriptor from here on, so the throws below close it too.
    FileDescriptor file(opened.fd);
    // Tested before the descriptor: a socket has both an error and not_a_file set, and its kind
    // says more.
    if (opened.not_a_file)
        throw failed("could not read", std::string("Not a regular file (") + opened.not_a_file + ")");
    if (file.fd < 0)
        throw failed("could not open", std::strerror(opened.error));
    // A directory opens, and reading it then fails: say so without trying.
    if (opened.directory)
        throw failed("could not read", std::strerror(EISDIR));
    std::string bytes;
    if (int error = read_up_to(file.fd, limit, bytes))
        throw failed("could not read", std::strerror(error));
    if (bytes.size() > limit)
        throw failed("could not read", "larger than " + std::to_string(limit) + " bytes");
    return bytes;
}

FileDescriptor::~FileDescriptor()
{
    if (fd >= 0)
        close(fd);
}
