#pragma once

#include <string>

// Text that came from the user (an option, a folder name), made safe to show
// in a one-line message: control characters are written as escapes (\t, \n,
// \r, \xHH), so that an escape sequence cannot act on the terminal and a
// newline cannot split the line; so are the C1 controls (U+0080–U+009F,
// raw or in UTF-8) and bytes that are no UTF-8. Everything else, UTF-8
// included, is kept.
std::string printable(const std::string &text);
