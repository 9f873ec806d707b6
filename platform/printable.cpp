#include "printable.h"

#include <cstdio>

namespace {

// How many bytes the UTF-8 character at `at` takes, 0 where it is not one
// (a stray continuation byte, a bad, overlong or cut-short sequence), or
// where it is one of the C1 controls U+0080–U+009F, which some terminals
// act on as they would on ESC [ and the like.
size_t utf8_length(const std::string &text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; i++)
        if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
            return 0;
    // The shortest form only, and no UTF-16 surrogates: what a lenient
    // terminal might take for a control is no character at all.
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if ((lead == 0xc2 && second < 0xa0) || (lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) ||
        (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
        return 0;
    return length;
}

void escape(std::string &shown, unsigned char byte)
{
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
}

} // namespace

std::string printable(const std::string &text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size(); at++) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            if (size_t length = utf8_length(text, at)) {
                shown.append(text, at, length);
                at += length - 1;
            } else {
                escape(shown, byte);
            }
        } else if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else {
            escape(shown, byte);
        }
    }
    return shown;
}
