// The console's options: what each source gives, and what is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "options.h"
#include "platform/error.h"
#include "png_fixture.h"
#include "support.h"

namespace {

// Drives the option parser at two levels: single option texts go straight to apply_option, while a
// fixture feeds read_option_sources from a file under HOME and from the PTC_OPTIONS variable. A
// known name with a good value returns true and sets fields in Options, an unknown name returns
// false, and a known name with a bad value throws an Error. The helper here turns that Error into
// its message, so tables can compare exact wording.
std::string refusal(const std::string &option)
{
    Options options;
    try {
        apply_option(options, option);
    } catch (const Error &error) {
        return error.message();
    }
    // Reached when nothing is thrown, so an ignored unknown option gives this text as well as an
    // accepted one.
    return "(taken)";
}

TEST(Options, KnownOptionsTakeTheirValues)
{
    Options options;
    // One Options object takes the whole list, so a later option must leave earlier fields alone.
    // Spaces and tabs around the value are dropped, but the space inside the record folder is
    // kept.
    for (const char *text : {"headless", "fullscreen", "dga pedantic init", "  scale\t 4 ", "fps 1000", "key 0",
                             "record /tmp/a folder"})
        EXPECT_TRUE(apply_option(options, text)) << text;
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.dga_pedantic);
    EXPECT_EQ(options.scale, 4);
    EXPECT_EQ(options.fps, 1000);
    EXPECT_EQ(options.key_after, 0);
    EXPECT_EQ(options.record, "/tmp/a folder");

    EXPECT_TRUE(apply_option(options, "scale auto"));
    EXPECT_TRUE(options.scale_auto);
    EXPECT_TRUE(apply_option(options, "scale 16"));
    EXPECT_FALSE(options.scale_auto) << "a number after auto takes its place";
    // A fresh Options also holds fps 0, so the 1000 taken above is what shows that this value is
    // really stored.
    EXPECT_TRUE(apply_option(options, "fps 0"));
    EXPECT_EQ(options.fps, 0);
}

TEST(Options, UnknownOptionsAreIgnored)
{
    // Near misses: the first words of a longer name, a known name with a letter added, and a
    // different case. "#scale 0" must count as unknown, since 0 as a scale would throw.
    for (const char *text : {"colour blue", "dga", "dga pedantic", "scales 3", "Headless", "", "#scale 0"}) {
        Options options;
        EXPECT_FALSE(apply_option(options, text)) << text;
        EXPECT_EQ(options.scale, 1) << text;
        EXPECT_FALSE(options.headless) << text;
    }
}

TEST(Options, AKnownOptionWithABadValueIsRefusedNamingItsRange)
{
    const char *const scale = "scale is a whole number from 1 to 16, or auto";
    const char *const fps = "fps is a whole number from 0 to 1000";
    const char *const key = "key is a whole number, 0 or more";
    // Values sit just outside each range, such as 0 and 17 for scale. Hexadecimal is refused
    // though 0x10 would be 16, "autumn" must not pass for auto, and the twenty-digit key exceeds
    // 64 bits, so it must be refused and not wrap.
    const struct {
        const char *option, *rule;
    } cases[] = {
        {"scale 100000", scale},
        {"scale 2.5", scale},
        {"scale 0", scale},
        {"scale 17", scale},
        {"scale -1", scale},
        {"scale", scale},
        {"scale 3 4", scale},
        {"scale 0x10", scale},
        {"scale autumn", scale},
        {"fps -1", fps},
        {"fps -5", fps},
        {"fps 1001", fps},
        {"fps 60fps", fps},
        {"fps", fps},
        {"key -1", key},
        {"key 99999999999999999999", key},
        {"key", key},
        {"record", "record needs a folder"},
        {"headless yes", "headless takes no value"},
        {"fullscreen 1", "fullscreen takes no value"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(c.option), std::string("option '") + c.option + "': " + c.rule);
}

TEST(Options, DisplayChoosesTheOutputAndRefusesAnythingElse)
{
    Options options;
    EXPECT_EQ(options.display, DisplayChoice::automatic);
    const struct {
        const char *option;
        DisplayChoice choice;
    } choices[] = {{"display wayland", DisplayChoice::wayland},
                   {"display x11", DisplayChoice::x11},
                   {"display  auto ", DisplayChoice::automatic}};
    // The choices share one Options, so the closing auto has to replace x11 and cannot pass on the
    // default.
    for (const auto &c : choices) {
        EXPECT_TRUE(apply_option(options, c.option)) << c.option;
        EXPECT_EQ(options.display, c.choice) << c.option;
    }
    for (const char *bad : {"display", "display X11", "display wayland x11", "display 1"})
        EXPECT_EQ(refusal(bad), std::string("option '") + bad + "': display is auto, wayland or x11");
}

// What the user typed is echoed, but never a control character as it is: an
// escape sequence would act on the terminal, a newline would split the line.
TEST(Options, ARefusedOptionIsEchoedWithItsControlCharactersEscaped)
{
    // Each text must be one the parser refuses, or there is no message to inspect. Literals are
    // split after \x9b because a hex escape swallows following hex digits, and the 2 of "2J" is
    // one.
    const struct {
        const char *option, *shown;
    } cases[] = {
        {"scale \x1b[31m2", "scale \\x1b[31m2"},
        {"fps 6\n0", "fps 6\\n0"},
        {"key 1\t2\r3", "key 1\\t2\\r3"},
        {"key 1\t2\r", "key 1\\t2"}, // trimmed at the end, as the other spaces
        {"headless \x7f\x01", "headless \\x7f\\x01"},
        {"record", "record"},
        {"fullscreen \xc3\xa9t\xc3\xa9", "fullscreen \xc3\xa9t\xc3\xa9"}, // UTF-8 is kept
        // C1 controls: CSI (0x9b) acts as ESC [ on terminals that honour
        // it, raw or as UTF-8's C2 9B; other bytes that are no UTF-8 go
        // escaped, one by one, as they cannot be shown as they are.
        {"scale \x9b"
         "2J",
         "scale \\x9b2J"},
        {"scale \xc2\x9b"
         "2J",
         "scale \\xc2\\x9b2J"},
        {"key \xc2\xa0\xe2\x82\xac\xf0\x9f\x8e\xa8", "key \xc2\xa0\xe2\x82\xac\xf0\x9f\x8e\xa8"}, // U+00A0, €, 🎨
        {"key \xe2\x82", "key \\xe2\\x82"},                                                       // cut short
        {"key \xff\xc0\x80", "key \\xff\\xc0\\x80"}, // never UTF-8, an overlong NUL
        {"key \xe0\x82\x9b", "key \\xe0\\x82\\x9b"}, // CSI, overlong
        {"key \xed\xa0\x80", "key \\xed\\xa0\\x80"}, // a UTF-16 surrogate
    };
    for (const auto &c : cases) {
        std::string message = refusal(c.option);
        // Cuts the message just after the closing quote, leaving out the rule: "option 'record':
        // record needs a folder" becomes "option 'record'".
        EXPECT_EQ(message.substr(0, message.find("': ") + 1), std::string("option '") + c.shown + "'");
    }
}

class OptionSources : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a PTC_OPTIONS set by an earlier test has to
    // be cleared before each one.
    void SetUp() override
    {
        setenv("HOME", home.c_str(), 1);
        unsetenv("PTC_OPTIONS");
        file = home + "/.ptc.conf";
    }

    // The options read, or the error.
    std::string read(Options &options)
    {
        try {
            read_option_sources(options);
        } catch (const Error &error) {
            return error.message();
        }
        return "";
    }

    // Must stay declared before home, which is initialised from its path.
    TempDir temp{"options"};
    std::string home = temp.path, file;
};

TEST_F(OptionSources, TheHomeFileThenTheEnvironment)
{
    // The environment is applied after the file, so scale ends as 3 while fps keeps the file's 30.
    // The carriage return, the unknown colour and the empty piece between the semicolons cause no
    // error.
    write_file(file, "# a comment\n\n  fps 30  \r\nscale 2\ncolour blue\n");
    setenv("PTC_OPTIONS", "scale 3;;headless", 1);
    Options options;
    EXPECT_EQ(read(options), "");
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.headless);

    // None there, or a link to nothing: no options, no error.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(home + "/nowhere", file);
    unsetenv("PTC_OPTIONS");
    Options none;
    EXPECT_EQ(read(none), "");
    EXPECT_EQ(none.fps, 0);
}

TEST_F(OptionSources, AByteOrderMarkIsSkipped)
{
    // Were the mark taken as part of the first name, that line would be ignored as unknown and
    // scale would stay 1 without an error.
    write_file(file, "\xEF\xBB\xBFscale 5\nfps 7\n");
    Options options;
    EXPECT_EQ(read(options), "");
    EXPECT_EQ(options.scale, 5);
    EXPECT_EQ(options.fps, 7);
}

TEST_F(OptionSources, AFileUpTo64KiBIsRead)
{
    std::string text = "fps 9\n";
    // Six bytes of text and 65530 newlines make exactly 65536, the largest size accepted; the
    // second write is one byte longer.
    write_file(file, text + std::string(64 * 1024 - text.size(), '\n'));
    Options options;
    EXPECT_EQ(read(options), "");
    EXPECT_EQ(options.fps, 9);

    write_file(file, text + std::string(64 * 1024 - text.size() + 1, '\n'));
    EXPECT_EQ(read(options), "option file " + file + " is larger than 64 KiB");
}

TEST_F(OptionSources, WhatCannotBeReadOrIsNoFileIsAnErrorNamingIt)
{
    const std::string fifo = home + "/fifo", socket_file = home + "/socket", loop = home + "/loop";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    make_socket_file(socket_file);
    std::filesystem::create_symlink(loop, loop);

    // Messages name the option file's own path, not the link's target. A directory is reported as
    // a failed read, unlike the other special files.
    const struct {
        std::string target, error;
    } cases[] = {
        {fifo, "option file " + file + " is not a regular file (a FIFO)"},
        {"/dev/zero", "option file " + file + " is not a regular file (a character device)"},
        {socket_file, "option file " + file + " is not a regular file (a socket)"},
        {home, "could not read option file " + file + ": Is a directory"},
        {loop, "could not read option file " + file + ": Too many levels of symbolic links"},
    };
    // A FIFO with no writer would block for ever; end the test instead.
    alarm(60);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        // The previous link has to go first, as create_symlink fails on an existing name.
        std::filesystem::remove(file);
        std::filesystem::create_symlink(c.target, file);
        Options options;
        EXPECT_EQ(read(options), c.error);
    }
    // Cancels the pending alarm, whose signal would otherwise end the process during a later test.
    alarm(0);
}

TEST_F(OptionSources, ABadValueInAnySourceIsRefused)
{
    write_file(file, "fps 60\nkey -1\n");
    Options options;
    EXPECT_EQ(read(options), "option 'key -1': key is a whole number, 0 or more");
    // With the file now valid, the refusal can come only from the environment; its piece is echoed
    // without the surrounding spaces.
    write_file(file, "fps 60\n");
    setenv("PTC_OPTIONS", "headless; scale 2.5 ", 1);
    EXPECT_EQ(read(options), "option 'scale 2.5': scale is a whole number from 1 to 16, or auto");
}

} // namespace
