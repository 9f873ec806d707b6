// What a user sees when one of the demo's files is missing or broken: the
// real program, headless, in a copy of data/ with that one file spoilt.
// Each row here is a row of the README's table of bad inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <png.h>

#include "png_corpus.h"
#include "png_fixture.h"
#include "program_run.h"
#include "sanitized.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// Ways to spoil a file; each gets the file's path in the working directory.
using Spoil = std::function<void(const std::string &path)>;

Spoil missing()
{
    return [](const std::string &path) { fs::remove(path); };
}

Spoil contents(const std::string &bytes)
{
    return [bytes](const std::string &path) { write_file(path, bytes); };
}

// The real file, cut after `keep` of its bytes.
Spoil cut(double keep)
{
    return [keep](const std::string &path) {
        std::string bytes = read_bytes(path);
        write_file(path, bytes.substr(0, static_cast<size_t>(bytes.size() * keep)));
    };
}

// The real file, its first `keep` bytes only.
Spoil head(size_t keep)
{
    return [keep](const std::string &path) { write_file(path, read_bytes(path).substr(0, keep)); };
}

// One byte changed, `offset` bytes after the type of the first chunk `type`.
Spoil flipped(const char *type, size_t offset)
{
    return [=](const std::string &path) {
        std::string bytes = read_bytes(path);
        size_t at = bytes.find(type);
        ASSERT_NE(at, std::string::npos);
        bytes[at + offset] ^= 0x55;
        write_file(path, bytes);
    };
}

// A picture of the given PNG colour type and size: a pattern, not flat, so
// that a stretch has something to move.
Spoil picture(int color_type, int width, int height)
{
    return [=](const std::string &path) {
        int channels = channels_of(color_type);
        std::vector<uint16_t> samples;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                for (int c = 0; c < channels; c++)
                    samples.push_back(static_cast<uint16_t>((x * 7 + y * 3 + c * 50) & 0xff));
        std::vector<uint8_t> palette;
        if (color_type == 3)
            for (int i = 0; i < 256; i++)
                palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
        write_png(path, width, height, color_type, 8, samples, palette);
    };
}

// A header that announces a picture of width × height, then a token IDAT.
Spoil announced(uint32_t width, uint32_t height, int color_type)
{
    return [=](const std::string &path) {
        write_file(path, png_header(width, height, 8, color_type) + png_chunk("IDAT", std::string(16, '\0')) +
                             png_chunk("IEND", ""));
    };
}

// An indexed picture of width × height, all index 0, written row by row:
// a file of a few hundred kilobytes that unpacks to width × height bytes.
Spoil blank_indexed(int width, int height)
{
    return [=](const std::string &path) {
        PngPicture picture;
        picture.width = width;
        picture.height = height;
        picture.color_type = PNG_COLOR_TYPE_PALETTE;
        picture.palette = {0x10, 0x20, 0x30};
        picture.compression_level = 1;
        write_png_rows(path, picture, [width](int, std::vector<uint16_t> &row) { row.assign(width, 0); });
    };
}

Spoil directory()
{
    return [](const std::string &path) {
        fs::remove(path);
        fs::create_directory(path);
    };
}

Spoil fifo()
{
    return [](const std::string &path) {
        fs::remove(path);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    };
}

Spoil linked_to(const char *target)
{
    return [target](const std::string &path) {
        fs::remove(path);
        fs::create_symlink(target, path);
    };
}

Spoil unix_socket()
{
    return [](const std::string &path) {
        fs::remove(path);
        make_socket_file(path);
    };
}

Spoil symlink_loop()
{
    return [](const std::string &path) {
        fs::remove(path);
        fs::create_symlink(fs::path(path).filename(), path);
    };
}

struct Row {
    const char *name; // the test's name
    const char *file; // the file spoilt, in data/
    Spoil spoil;
    int status;
    const char *errors;               // all of stderr; {HOME} stands for the run's home folder
    const char *options = "headless"; // never a display: the run's environment has none
    int memory_kib = 0;               // a limit on the program's address space (ulimit -v)
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

const char *const no_file = "error: Titan error - File does not exist\n";
const char *const not_png = "error: Titan - Unsupported file format\n";
const char *const grey = "error: Titan error - Gray scale PNG files not supported yet\n";
const char *const wrong_size = "error: hermes conversion failure\n";
const char *const too_large =
    "error: Titan error - Picture too large (at most 16384 x 16384 pixels and 256 MiB)\n";

const Row rows[] = {
    // Every image, missing: the program stops where it loads it.
    {"MissingNeigeColor", "neige.color.png", missing(), 1, no_file},
    {"MissingNeigeShadow", "neige.shadow.png", missing(), 1, no_file},
    {"MissingFlyColour", "fly_spr_col.png", missing(), 1, no_file},
    {"MissingFlyShadow", "fly_spr_sdw.png", missing(), 1, no_file},
    {"MissingRondColor", "rond.color.png", missing(), 1, no_file},
    {"MissingRondShadow", "rond.shadow.png", missing(), 1, no_file},
    {"MissingCoatUp", "coat_up.png", missing(), 1, no_file},
    {"MissingCoat", "coat.png", missing(), 1, no_file},
    {"MissingCoatShadow", "coat_sdw.png", missing(), 1, no_file},
    {"MissingRock", "rock.png", missing(), 1, no_file},
    {"MissingSang1", "sang1.png", missing(), 1, no_file},
    {"MissingSang2", "sang2.png", missing(), 1, no_file},
    {"MissingSang3", "sang3.png", missing(), 1, no_file},
    {"ImageIsADirectory", "coat.png", directory(), 1, not_png},
    {"ImageIsASymlinkLoop", "rock.png", symlink_loop(), 1, no_file},

    // Not a PNG at all.
    {"EmptyImage", "neige.color.png", contents(""), 1, not_png},
    {"TextImage", "sang3.png", contents("this is not a picture\n"), 1, not_png},
    {"JpegImage", "rock.png", contents(std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11)), 1, not_png},

    // A PNG, damaged.
    {"ImageCutInItsHeader", "coat_sdw.png", head(20), 1, "error: Titan error - Damaged PNG file: Read Error\n"},
    {"ImageCutInItsPixels", "rond.color.png", cut(0.5), 1, "error: Titan error - Damaged PNG file: Read Error\n"},
    {"ImageWithABadHeaderChecksum", "sang3.png", flipped("IHDR", 4 + 13), 1,
     "error: Titan error - Damaged PNG file: IHDR: CRC error\n"},
    {"ImageWithDamagedPixelData", "rock.png", flipped("IDAT", 4 + 10), 1,
     "error: Titan error - Damaged PNG file: IDAT: invalid code lengths set\n"},
    {"ImageAnnouncingNoPixels", "fly_spr_sdw.png", announced(0, 128, 2), 1,
     "error: Titan error - Damaged PNG file: Invalid IHDR data\n"},
    {"ImageAnnouncingAHugePicture", "neige.shadow.png", announced(100000, 100000, 2), 1, too_large},
    {"ImageAnnouncingTooManyBytes", "sang1.png", announced(16384, 16384, 6), 1, too_large},

    // Within the size limit, but more than the memory there is: 256 MiB of
    // pixels from a 300 KB file, run with 150 MiB of address space.
    {"ImageLargerThanTheMemory", "coat.png", blank_indexed(16384, 16384), 1,
     "error: Titan error - Could not allocate the picture's pixels\n", "headless", 150 * 1024},

    // Shrunk onto its surface index by index: a picture four times the
    // memory's size in colours still loads (64 MiB of indices, 150 MiB).
    {"LargeIndexedImageInLittleMemory", "coat.png", blank_indexed(8192, 8192), 0, "", "headless", 150 * 1024},

    // A PNG the program does not take.
    {"GreyImage", "fly_spr_col.png", picture(0, 128, 128), 1, grey},
    {"GreyAlphaImage", "sang2.png", picture(4, 320, 200), 1, grey},
    {"TruecolourImageTooSmall", "coat_up.png", picture(2, 64, 64), 1, wrong_size},
    {"TruecolourRockTooLarge", "rock.png", picture(2, 320, 200), 1, wrong_size},
    {"TruecolourSplashOfTheRockSize", "sang2.png", picture(2, 320, 150), 1, wrong_size},

    // Stretched to the size the program wants: the demo plays.
    {"TruecolourWithAlphaOfAnotherSize", "rond.shadow.png", picture(6, 300, 7), 0, ""},
    {"TruecolourWithAlphaRockOfOnePixel", "rock.png", picture(6, 1, 1), 0, ""},
    {"IndexedOfAnotherSize", "neige.color.png", picture(3, 129, 127), 0, ""},
    {"IndexedSplashOfTheRockSize", "sang1.png", picture(3, 320, 150), 0, ""},

    // The camera path.
    {"MissingCameraPath", "cam.cor", missing(), 1, "error: could not open cam.cor: No such file or directory\n"},
    {"CameraPathIsADirectory", "cam.cor", directory(), 1, "error: could not read cam.cor: Is a directory\n"},
    {"CameraPathIsASymlinkLoop", "cam.cor", symlink_loop(), 1,
     "error: could not open cam.cor: Too many levels of symbolic links\n"},
    {"EmptyCameraPath", "cam.cor", contents(""), 0, ""},
    {"CameraPathOfText", "cam.cor", contents("camera: slowly to the left\n"), 0, ""},
    {"CameraPathCutShort", "cam.cor", cut(0.5), 0, ""},
    {"CameraPathWithoutItsEnd", "cam.cor", contents("0 1 2 3 4 1.0 2.0\n0 1 2 3 4 1.0 2.0\n"), 0, ""},
    {"CameraZoomsOutOfRange", "cam.cor",
     contents("0 0 0 0 0 nan inf\n0 0 0 0 0 -inf 1e30\n0 0 0 0 0 1e-30 -1e30\n0 0 0 0 0 3e38 -3e38\n1\n"), 0, ""},
    {"CameraOffsetsOutOfRange", "cam.cor",
     contents("0 2147483647 -2147483648 2147483647 -2147483648 1 1\n0 99999999999 -99999999999 0 0 1 1\n1\n"), 0,
     ""},

    // Not a file at all: refused, never waited on or read for ever.
    {"ImageIsAFifo", "coat.png", fifo(), 1, "error: Titan error - Not a regular file (a FIFO)\n"},
    {"ImageIsADevice", "neige.color.png", linked_to("/dev/zero"), 1,
     "error: Titan error - Not a regular file (a character device)\n"},
    {"ImageIsASocket", "fly_spr_sdw.png", unix_socket(), 1,
     "error: Titan error - Not a regular file (a socket)\n"},
    {"CameraPathIsAFifo", "cam.cor", fifo(), 1, "error: could not read cam.cor: Not a regular file (a FIFO)\n"},
    {"CameraPathIsADevice", "cam.cor", linked_to("/dev/zero"), 1,
     "error: could not read cam.cor: Not a regular file (a character device)\n"},
    {"CameraPathIsASocket", "cam.cor", unix_socket(), 1,
     "error: could not read cam.cor: Not a regular file (a socket)\n"},

    // The option file in the home folder, and option values.
    {"OptionFileIsAFifo", ".ptc.conf", fifo(), 1,
     "error: option file {HOME}/.ptc.conf is not a regular file (a FIFO)\n"},
    {"OptionFileIsDevZero", ".ptc.conf", linked_to("/dev/zero"), 1,
     "error: option file {HOME}/.ptc.conf is not a regular file (a character device)\n"},
    {"OptionFileOver64KiB", ".ptc.conf", contents(std::string(64 * 1024 + 1, '#')), 1,
     "error: option file {HOME}/.ptc.conf is larger than 64 KiB\n"},
    {"OptionFileUnreadable", ".ptc.conf", directory(), 1,
     "error: could not read option file {HOME}/.ptc.conf: Is a directory\n"},
    // The byte-order mark does not hide the first option, here a bad one.
    {"OptionFileWithAByteOrderMark", ".ptc.conf",
     contents("\xEF\xBB\xBF"
              "fps 100000\n"),
     1, "error: option 'fps 100000': fps is a whole number from 0 to 1000\n"},
    // Refused before any window would open: there is no display here.
    {"ScaleOutOfRange", "cam.cor", [](const std::string &) {}, 1,
     "error: option 'scale 100000': scale is a whole number from 1 to 16, or auto\n", "scale 100000"},
    {"ScaleNotWhole", "cam.cor", [](const std::string &) {}, 1,
     "error: option 'scale 2.5': scale is a whole number from 1 to 16, or auto\n", "scale 2.5"},
    {"FpsNegative", "cam.cor", [](const std::string &) {}, 1,
     "error: option 'fps -1': fps is a whole number from 0 to 1000\n", "fps -1"},
    {"KeyNegative", "cam.cor", [](const std::string &) {}, 1,
     "error: option 'key -1': key is a whole number, 0 or more\n", "key -1"},
    {"UnknownOptionIgnored", "cam.cor", [](const std::string &) {}, 0, "", "headless;key 0;colour blue"},

    // No display to open.
    {"NoDisplay", "cam.cor", [](const std::string &) {}, 1, "error: Cannot open X display\n", ""},
};

class BadInput : public ::testing::TestWithParam<Row> {};

TEST_P(BadInput, EndsWithTheRowsStatusAndMessage)
{
    const Row &row = GetParam();
    // The address sanitizer reserves terabytes of address space up front.
    if (address_sanitized && row.memory_kib)
        GTEST_SKIP() << "no address-space limit under the address sanitizer";
    TempDir temp("bad_input");
    const std::string &dir = temp.path;
    fs::copy(std::string(DORBO3_SOURCE_DIR) + "/data", dir);
    row.spoil(dir + "/" + row.file);
    if (HasFatalFailure())
        return;

    ProgramRun run;
    run.dir = dir;
    run.env = {std::string("PTC_OPTIONS=") + row.options};
    run.address_space_kib = row.memory_kib;
    // A stuck program fails the row instead of the whole suite's time.
    ProgramEnd end = run_program(run, 120);

    ASSERT_TRUE(end.exited) << "ended by signal " << end.status << "; " << end.errors;
    EXPECT_EQ(end.status, row.status);
    std::string expected = row.errors;
    for (size_t at; (at = expected.find("{HOME}")) != std::string::npos;)
        expected.replace(at, 6, dir);
    EXPECT_EQ(end.errors, expected);
    EXPECT_EQ(end.output, "");
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInput, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

} // namespace
