#pragma once

#include <pixman.h>

#include "platform/format.h"

// pixman's code for a direct format: every 8-, 16-, 24- and 32-bit channel
// layout that pixman both reads and writes. 0 when it has none.
pixman_format_code_t pixman_code_of(const Format &format);
