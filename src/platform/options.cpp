/*
 * Fills an Options from text. read_option_sources() goes through a system file, a file in the home
 * directory and an environment variable, in that order; apply_options() cuts each into entries and
 * hands them one by one to apply_option(), which sets the fields. All write to the same object, so
 * for a setting given twice the later source wins. The plain switches can only be turned on.
 */
#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string trim(const std::string &text)
{
    const char *blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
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
    // strtol() sets errno on overflow but never clears it, so an old error would otherwise look
    // like a new one. The end check then refuses trailing text such as "12x".
    errno = 0;
    char *end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < low || number > high)
        return false;
    value = number;
    return true;
}

void read_file(Options &options, const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        return;
    std::stringstream text;
    text << file.rdbuf();
    apply_options(options, text.str(), '\n');
}

} // namespace

bool apply_option(Options &options, const std::string &text)
{
    std::string option = trim(text);
    // For "scale  2" the name is "scale" and the value "2"; without a blank, substr(0, npos) makes
    // the whole entry the name.
    size_t space = option.find_first_of(" \t");
    std::string name = option.substr(0, space);
    std::string value = space == std::string::npos ? "" : trim(option.substr(space));
    long number = 0;

    if (option == "headless") {
        options.headless = true;
        return true;
    }
    if (option == "dga pedantic init") {
        options.dga_pedantic = true;
        return true;
    }
    if (name == "record" && !value.empty()) {
        options.record = value;
        return true;
    }
    if (name == "key" && parse_number(value, 0, LONG_MAX, number)) {
        options.key_after = number;
        return true;
    }
    if (name == "fps" && parse_number(value, 0, 1000, number)) {
        options.fps = static_cast<int>(number);
        return true;
    }
    if (option == "fullscreen") {
        options.fullscreen = true;
        return true;
    }
    if (name == "scale" && value == "auto") {
        options.scale_auto = true;
        return true;
    }
    if (name == "scale" && parse_number(value, 1, 16, number)) {
        options.scale = static_cast<int>(number);
        // A later number cancels an earlier "auto".
        options.scale_auto = false;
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
        if (entry.empty() || entry[0] == '#')
            continue;
        // The result is dropped, so an unknown or out-of-range entry leaves the options as they
        // were and reading goes on.
        apply_option(options, entry);
    }
}

void read_option_sources(Options &options)
{
    read_file(options, "/usr/share/ptc/ptc.conf");
    if (const char *home = std::getenv("HOME"))
        read_file(options, std::string(home) + "/.ptc.conf");
    if (const char *environment = std::getenv("PTC_OPTIONS"))
        apply_options(options, environment, ';');
}
