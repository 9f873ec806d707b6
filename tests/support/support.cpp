/*
 * Gives tests temporary directories and socket files through POSIX calls. Setup that fails throws
 * std::runtime_error with the path or the system's reason, while cleanup stays silent.
 */
#include "support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

std::string make_temp_dir(const std::string &prefix)
{
    // An empty TMPDIR counts as unset.
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    return name.data();
}

TempDir::~TempDir()
{
    // The overload taking an error code is used because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void make_socket_file(const std::string &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    path.copy(address.sun_path, path.size());
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int bound = bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    // Saved first, since close may change errno.
    int error = errno;
    close(listener);
    if (bound != 0)
        throw std::runtime_error("cannot bind a socket at " + path + ": " + std::strerror(error));
}
