/*
 * Turns option text into fields of Options. Two option files and an environment variable are read
 * in a fixed order, cut into entries at newlines or semicolons, and each entry is trimmed, split
 * into a name and a value, and checked before it is stored. Later entries overwrite earlier ones,
 * so order decides precedence. An unknown name is passed over, while a bad value for a known one
 * throws Error and leaves the entries before it applied.
 */
#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "files.h"
#include "platform/error.h"
#include "printable.h"

namespace {

// Option files are a few lines; anything larger is not one.
constexpr size_t max_file_bytes = 64 * 1024;

std::string trim(const std::string &text)
{
    const char *blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone has no first character, and substr() from npos would throw.
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A whole decimal number in [low, high], nothing else.
bool parse_number(const std::string &text, long low, long high, long &value)
{
    if (text.empty())
        return false;
    // strtol() reports overflow only through errno, so an old value must not linger.
    errno = 0;
    char *end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "12x" stops at the x and is refused.
    if (errno != 0 || *end != '\0' || number < low || number > high)
        return false;
    value = number;
    return true;
}

[[noreturn]] void refuse(const std::string &option, const std::string &rule)
{
    // Shown as typed, but escaped: an option may carry anything, a terminal's
    // escape sequences included.
    throw Error("option '" + printable(option) + "': " + rule);
}

Error unreadable(const std::string &path, int error)
{
    return Error("could not read option file " + printable(path) + ": " + std::strerror(error));
}

Error not_a_file(const std::string &path, const char *kind)
{
    return Error("option file " + printable(path) + " is not a regular file (" + kind + ")");
}

// The text of an option file, false when there is none. What is there but
// cannot be read, or is no file of options, is an error naming it.
bool read_file(const std::string &path, std::string &text)
{
    OpenedFile opened = open_file_to_read(path.c_str());
    FileDescriptor file(opened.fd);
    if (opened.not_a_file)
        throw not_a_file(path, opened.not_a_file);
    if (file.fd < 0) {
        // Only a missing file or path component counts as having no file; a permission error, for
        // one, is thrown.
        if (opened.error == ENOENT || opened.error == ENOTDIR)
            return false;
        throw unreadable(path, opened.error);
    }
    // A directory opens without an error, so the reason is supplied here.
    if (opened.directory)
        throw unreadable(path, EISDIR);
    std::string bytes;
    if (int error = read_up_to(file.fd, max_file_bytes, bytes))
        throw unreadable(path, error);
    // The read stops at 65537 bytes at most, so a file of exactly 65536 still passes.
    if (bytes.size() > max_file_bytes)
        throw Error("option file " + printable(path) + " is larger than 64 KiB");
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    text = bytes;
    return true;
}

void apply_file(Options &options, const std::string &path)
{
    std::string text;
    if (read_file(path, text))
        apply_options(options, text, '\n');
}

} // namespace

bool apply_option(Options &options, const std::string &text)
{
    std::string option = trim(text);
    size_t space = option.find_first_of(" \t");
    std::string name = option.substr(0, space);
    // Only the first blank splits, so "record my folder" gives the value "my folder".
    std::string value = space == std::string::npos ? "" : trim(option.substr(space));
    long number = 0;

    // Compared whole, before the name counts, so the words need exactly one space between them.
    if (option == "dga pedantic init") {
        options.dga_pedantic = true;
        return true;
    }
    if (name == "headless" || name == "fullscreen") {
        if (!value.empty())
            refuse(option, name + " takes no value");
        (name == "headless" ? options.headless : options.fullscreen) = true;
        return true;
    }
    if (name == "record") {
        if (value.empty())
            refuse(option, "record needs a folder");
        options.record = value;
        return true;
    }
    if (name == "key") {
        if (!parse_number(value, 0, LONG_MAX, number))
            refuse(option, "key is a whole number, 0 or more");
        options.key_after = number;
        return true;
    }
    if (name == "fps") {
        if (!parse_number(value, 0, 1000, number))
            refuse(option, "fps is a whole number from 0 to 1000");
        options.fps = static_cast<int>(number);
        return true;
    }
    if (name == "scale") {
        if (value == "auto") {
            options.scale_auto = true;
            return true;
        }
        if (!parse_number(value, 1, 16, number))
            refuse(option, "scale is a whole number from 1 to 16, or auto");
        options.scale = static_cast<int>(number);
        // The last scale entry wins: "scale auto" followed by "scale 3" turns auto off again.
        options.scale_auto = false;
        return true;
    }
    if (name == "display") {
        if (value == "auto")
            options.display = DisplayChoice::automatic;
        else if (value == "wayland")
            options.display = DisplayChoice::wayland;
        else if (value == "x11")
            options.display = DisplayChoice::x11;
        else
            refuse(option, "display is auto, wayland or x11");
        return true;
    }
    return false;
}

void apply_options(Options &options, const std::string &text, char separator)
{
    std::stringstream stream(text);
    std::string entry;
    while (std::getline(stream, entry, separator)) {
        entry = trim(entry);
        // Trimming came first, so an indented # still starts a comment, and a line ending in CR LF
        // leaves no stray CR.
        if (entry.empty() || entry[0] == '#')
            continue;
        apply_option(options, entry);
    }
}

// Goes from the most general source to the most specific: with "fps 30" in a file and "fps 60;
// headless" in PTC_OPTIONS, fps ends as 60. A flag such as headless can only be switched on, so no
// later source takes it back.
void read_option_sources(Options &options)
{
    apply_file(options, "/usr/share/ptc/ptc.conf");
    if (const char *home = std::getenv("HOME"))
        apply_file(options, std::string(home) + "/.ptc.conf");
    if (const char *environment = std::getenv("PTC_OPTIONS"))
        apply_options(options, environment, ';');
}
