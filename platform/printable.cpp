/*
 * Escapes control bytes one at a time, with short forms for tab, newline and carriage return and
 * hex for the rest.
 */
#include "printable.h"

#include <cstdio>

std::string printable(const std::string &text)
{
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass the range test.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else {
            // Four characters and the terminator, as in \x1b.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        }
    }
    return shown;
}
