#include "campath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"

namespace {

Error file_error(const char *what, const char *filename, const std::string &reason)
{
    return Error(std::string(what) + " " + filename + ": " + reason);
}

Error file_error(const char *what, const char *filename, int error)
{
    return file_error(what, filename, std::strerror(error));
}

const char *kind_of(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "not a file";
}

// fopen(filename, "r"), except that a FIFO, a device or a socket is refused
// rather than waited on or read for ever. A directory opens, and reading it
// then fails with the system's reason.
FILE *open_path_file(const char *filename)
{
    int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int error = errno;
    struct stat status;
    // A socket cannot be opened at all; say what it is rather than why not.
    bool named = fd >= 0 ? fstat(fd, &status) == 0 : stat(filename, &status) == 0;
    if (named && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        if (fd >= 0)
            close(fd);
        throw file_error("could not read", filename,
                         std::string("Not a regular file (") + kind_of(status.st_mode) + ")");
    }
    if (fd < 0)
        throw file_error("could not open", filename, error);
    FILE *file = fdopen(fd, "r");
    if (!file) {
        error = errno;
        close(fd);
        throw file_error("could not open", filename, error);
    }
    return file;
}

} // namespace

movptr readcam(const char *filename)
{
    FILE *file = open_path_file(filename);
    std::fseek(file, 0, SEEK_SET);

    movptr p2 = nullptr;
    movptr p = nullptr;
    int i = 0;
    float toto = 0;
    // A flag that does not convert ends the list like a non-zero one.
    bool going = std::fscanf(file, "%d", &i) == 1 && i == 0;
    while (going) {
        movptr liste = static_cast<movptr>(std::malloc(sizeof(mov)));
        if (!liste) {
            std::fclose(file);
            freecam(p2);
            throw Error(std::string("out of memory reading ") + filename);
        }
        if (!p)
            p2 = liste;
        else
            p->next = liste;

        bool whole = std::fscanf(file, "%d", &i) == 1;
        liste->x1 = i;
        whole = whole && std::fscanf(file, "%d", &i) == 1;
        liste->x2 = i;
        whole = whole && std::fscanf(file, "%d", &i) == 1;
        liste->y1 = i;
        whole = whole && std::fscanf(file, "%d", &i) == 1;
        liste->y2 = i;
        whole = whole && std::fscanf(file, "%f", &toto) == 1;
        liste->z1 = toto;
        whole = whole && std::fscanf(file, "%f", &toto) == 1;
        liste->z2 = toto;
        liste->next = nullptr;

        if (!whole) {
            // Cut short: drop the half-read keyframe and read no further.
            if (!p)
                p2 = nullptr;
            else
                p->next = nullptr;
            std::free(liste);
            break;
        }
        p = liste;
        going = std::fscanf(file, "%d", &i) == 1 && i == 0;
    }

    if (std::ferror(file)) {
        int error = errno;
        std::fclose(file);
        freecam(p2);
        throw file_error("could not read", filename, error);
    }
    std::fclose(file);
    return p2;
}

void interpolate(const mov &liste, int C, double &cx, double &cy, double &cz)
{
    cx = liste.x1 - ((liste.x1 - liste.x2) * C) / 100;
    cy = liste.y1 - ((liste.y1 - liste.y2) * C) / 100;
    cz = liste.z1 - ((liste.z1 - liste.z2) * C) / 100;
}

void freecam(movptr p2)
{
    while (p2) {
        movptr node = p2;
        p2 = p2->next;
        std::free(node);
    }
}
