#pragma once

#include <string>

#include "platform/format.h"

// The demo's pixel format, 0x00RRGGBB.
inline Format demo_format() { return rgb32(); }

// A fresh, empty directory under the system's temporary directory.
std::string make_temp_dir(const std::string &prefix);

// Binds a UNIX socket at `path` and closes it: what is left is a socket
// file that no one listens on. Throws std::runtime_error when it cannot.
void make_socket_file(const std::string &path);
