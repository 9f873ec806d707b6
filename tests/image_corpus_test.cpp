// PNG files of every kind: the project's own corpus, written by the fixture
// writer (every colour type, bit depth and interlace, ancillary chunks, and
// damaged files), and the public test images in the shared test data where
// that folder exists, which only add to it. Every file either loads with the
// pixels it holds or ends in an Error with the right message.

#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "graph.h"
#include "platform/error.h"
#include "platform/format.h"
#include "png_corpus.h"
#include "support.h"

namespace {

const std::string shared = std::string(DORBO3_SHARED_DIR) + "/testdata/png";
const char *const grey = "Titan error - Gray scale PNG files not supported yet";
const char *const damaged = "Titan error - Damaged PNG file: ";

std::vector<std::string> png_files(const std::string &directory)
{
    std::vector<std::string> files;
    if (DIR *dir = opendir(directory.c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                files.push_back(directory + "/" + name);
        }
        closedir(dir);
    }
    return files;
}

// The colour type in the file's header (-1 when there is none).
int colour_type_of(const std::string &bytes)
{
    return bytes.size() > 25 && bytes.compare(12, 4, "IHDR") == 0 ? uint8_t(bytes[25]) : -1;
}

bool is_grey(const std::string &bytes)
{
    int type = colour_type_of(bytes);
    return type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
}

// The file without the chunks of the types named, and without every
// ancillary chunk but tRNS when `drop_ancillary` is given.
std::string keeping(const std::string &bytes, const std::vector<std::string> &dropped, bool drop_ancillary)
{
    std::string out = bytes.substr(0, 8);
    for (const std::string &chunk : chunks_of(bytes, true)) {
        std::string type = type_of(chunk);
        bool ancillary = type[0] >= 'a' && type[0] <= 'z' && type != "tRNS";
        bool drop = (drop_ancillary && ancillary);
        for (const std::string &name : dropped)
            drop = drop || type == name;
        if (!drop)
            out += chunk;
    }
    return out;
}

// The interlaced file's plain sibling, "" when it has none: the project's
// X_interlaced.png beside X.png, PngSuite's iNAME.png beside NAME.png.
std::string plain_sibling(const std::string &file)
{
    std::string name = file.substr(file.rfind('/') + 1), plain;
    const std::string suffix = "_interlaced.png";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        plain = file.substr(0, file.size() - suffix.size()) + ".png";
    else if (name[0] == 'i' && file.rfind(shared + "/pngsuite/", 0) == 0)
        plain = shared + "/pngsuite/" + name.substr(1);
    return std::filesystem::exists(plain) ? plain : "";
}

// An independent decode through libpng's simplified API, as 0xAARRGGBB
// words. It corrects gamma by gAMA, sRGB, iCCP and cHRM, where the loader
// delivers the samples as stored, so those chunks are left out of what it
// sees: without them it takes 8-bit samples as sRGB and leaves them alone.
bool reference_decode(const std::string &bytes, int &width, int &height, std::vector<uint32_t> &words)
{
    std::string clean = keeping(bytes, {"gAMA", "sRGB", "iCCP", "cHRM"}, false);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, clean.data(), clean.size()))
        return false;
    // 16-bit samples are scaled to 8 bits without any gamma step, as the
    // loader does; BGRA is 0xAARRGGBB read as a little-endian word.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    words.assign(static_cast<size_t>(width) * height, 0);
    if (!png_image_finish_read(&image, nullptr, words.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

std::vector<uint32_t> load(const std::string &path, int width, int height)
{
    Surface surface(width, height, rgb32());
    loadpng(path.c_str(), surface, rgb32());
    const auto *pixels = static_cast<const uint32_t *>(surface.lock());
    std::vector<uint32_t> words(pixels, pixels + width * height);
    surface.unlock();
    return words;
}

std::string failure_of(const std::string &path)
{
    try {
        Surface surface(32, 32, rgb32());
        loadpng(path.c_str(), surface, rgb32());
    } catch (const Error &error) {
        return error.message();
    }
    return "(no error)";
}

class ImageCorpus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = make_temp_dir("dorbo3-corpus-");
        std::filesystem::create_directory(dir + "/colour");
        std::filesystem::create_directory(dir + "/damaged");
        colour = write_colour_corpus(dir + "/colour");
        broken = write_damaged_corpus(dir + "/damaged");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    static std::string dir;
    static std::vector<CorpusPicture> colour;
    static std::vector<std::string> broken;
};

std::string ImageCorpus::dir;
std::vector<CorpusPicture> ImageCorpus::colour;
std::vector<std::string> ImageCorpus::broken;

} // namespace

TEST_F(ImageCorpus, EveryKindLoadsWithTheSamplesWritten)
{
    ASSERT_GE(colour.size(), 40u);
    for (const CorpusPicture &file : colour) {
        SCOPED_TRACE(file.path);
        const PngPicture &picture = file.picture;
        if (picture.color_type == PNG_COLOR_TYPE_GRAY || picture.color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
            EXPECT_EQ(failure_of(file.path), grey);
            continue;
        }
        EXPECT_EQ(load(file.path, picture.width, picture.height), expected_words(picture));
    }
}

// The project's files and the public ones through a decoder of another make.
// This libpng's simplified API turns interlaced 16-bit files into wrong 8-bit
// samples (ibasn2c16's first pixel, stored as ffff ffff 0000, comes back as
// ff 08 00); those are checked against their plain siblings instead, which
// also covers the low bit depths whose interlaced forms some conversions get
// wrong.
TEST_F(ImageCorpus, FilesLoadAsAnIndependentDecodeGivesThem)
{
    std::vector<std::string> files;
    for (const CorpusPicture &file : colour)
        files.push_back(file.path);
    for (const char *folder : {"/pngsuite", "/pngsuite/interlaced", "/badpal"})
        for (const std::string &file : png_files(shared + folder))
            files.push_back(file);

    int siblings = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        std::string bytes = read_bytes(file);
        if (is_grey(bytes)) {
            EXPECT_EQ(failure_of(file), grey);
            continue;
        }
        ASSERT_GT(bytes.size(), 28u);
        std::string plain = plain_sibling(file);
        if (!plain.empty()) {
            siblings++;
            int width = int(big_endian_at(bytes, 16)), height = int(big_endian_at(bytes, 20));
            EXPECT_EQ(load(file, width, height), load(plain, width, height)) << "against " << plain;
        }
        if (bytes[24] == 16 && bytes[28] != 0)
            continue;
        int width = 0, height = 0;
        std::vector<uint32_t> expected;
        ASSERT_TRUE(reference_decode(bytes, width, height, expected));
        int type = colour_type_of(bytes);
        std::vector<uint32_t> words = load(file, width, height);
        for (size_t i = 0; i < words.size(); i++) {
            // tRNS gives the reference an alpha that the 24-bit and indexed
            // formats have no place for; their top byte is always 0.
            uint32_t want = type == PNG_COLOR_TYPE_RGB_ALPHA ? expected[i] : expected[i] & 0xffffffu;
            ASSERT_EQ(words[i], want) << "pixel " << i % width << "," << i / width;
        }
    }
    EXPECT_GT(siblings, 0) << "no interlaced colour file had a plain sibling";
}

// The project's damaged files end in an error. So do the public ones, except
// where all the damage lies in chunks the loader passes over unread (text,
// profiles, unknown chunks): such a file loads as it does without them.
TEST_F(ImageCorpus, DamagedFilesEndInAnError)
{
    ASSERT_GE(broken.size(), 30u);
    std::vector<std::string> files = broken;
    size_t own = files.size();
    for (const std::string &file : png_files(shared + "/crashers"))
        files.push_back(file);
    for (size_t i = 0; i < files.size(); i++) {
        const std::string &file = files[i];
        SCOPED_TRACE(file);
        std::string message = failure_of(file), bytes = read_bytes(file);
        // A greyscale header may be refused for its colour type before the
        // damage further on is reached; either way the load fails.
        if (is_grey(bytes) && message == grey)
            continue;
        if (message != "(no error)" || i < own) {
            EXPECT_EQ(message.rfind(damaged, 0), 0u) << message;
            EXPECT_GT(message.size(), std::strlen(damaged)) << "libpng's reason follows";
            continue;
        }
        std::string without = keeping(bytes, {}, true), stripped = dir + "/stripped.png";
        ASSERT_NE(without, bytes) << "loaded, and has nothing to pass over";
        write_file(stripped, without);
        int width = 0, height = 0;
        std::vector<uint32_t> expected;
        ASSERT_TRUE(reference_decode(without, width, height, expected));
        EXPECT_EQ(load(file, width, height), load(stripped, width, height));
    }
}
