#pragma once

#include <string>

#include "platform/format.h"

// The demo's pixel format, 0x00RRGGBB.
inline Format demo_format() { return rgb32(); }

// A fresh, empty directory under the system's temporary directory.
std::string make_temp_dir(const std::string &prefix);
