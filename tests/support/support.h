#pragma once

#include <string>

// A fresh, empty directory under the system's temporary directory; the
// caller removes it (TempDir does that for you).
std::string make_temp_dir(const std::string &prefix);

// A fresh, empty directory that is removed, with all it holds, when the
// holder goes: a test leaves nothing behind, however it ends.
struct TempDir {
    explicit TempDir(const std::string &prefix) : path(make_temp_dir(prefix)) {}
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string path;
};

// Binds a UNIX socket at `path` and closes it: what is left is a socket
// file that no one listens on. Throws std::runtime_error when it cannot.
void make_socket_file(const std::string &path);
