#pragma once

#include <cstddef>
#include <string>

// The whole of a small file the program reads at start-up, read at once. A
// FIFO, a device or a socket put in the file's place is refused, never
// waited on or read for ever.
//
// Throws Error naming the path (control characters escaped) and the reason,
// in one line:
//   "could not open PATH: <system's reason>" where it cannot be opened;
//   "could not read PATH: Not a regular file (a FIFO)", "(a character
//   device)", "(a block device)" or "(a socket)";
//   "could not read PATH: <system's reason>" where reading fails, as it
//   does for a directory ("Is a directory");
//   "could not read PATH: larger than LIMIT bytes".
std::string read_small_file(const char *path, size_t limit);
