// The public PNG test images: every one either loads with the pixels that an
// independent decode gives, or ends in an Error with the right message.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "platform/error.h"
#include "graph.h"
#include "platform/image.h"
#include "support.h"

namespace {

const std::string corpus = std::string(DORBO3_SHARED_DIR) + "/testdata/png";

bool exists(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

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

std::string contents_of(const std::string &path)
{
    std::string bytes;
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, count);
        std::fclose(file);
    }
    return bytes;
}

uint32_t big_endian(const std::string &bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// The colour type in the file's header (-1 when there is none).
int colour_type_of(const std::string &bytes)
{
    return bytes.size() > 25 && bytes.compare(12, 4, "IHDR") == 0 ? uint8_t(bytes[25]) : -1;
}

int bit_depth_of(const std::string &bytes)
{
    return bytes.size() > 24 ? uint8_t(bytes[24]) : 0;
}

bool interlaced(const std::string &bytes)
{
    return bytes.size() > 28 && bytes[28] != 0;
}

// The file without its colour-space chunks. The simplified API corrects
// gamma by gAMA, sRGB, iCCP and cHRM; the image kit delivers the samples as
// they are stored, which is what the demo's pictures need. Without those
// chunks the reference takes 8-bit samples as sRGB and leaves them alone.
std::string without_colour_space(const std::string &bytes)
{
    std::string out = bytes.substr(0, 8);
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        uint32_t length = big_endian(bytes, at);
        if (length > bytes.size() - at - 12)
            break;
        std::string type = bytes.substr(at + 4, 4);
        if (type != "gAMA" && type != "sRGB" && type != "iCCP" && type != "cHRM")
            out += bytes.substr(at, 12 + length);
        at += 12 + length;
    }
    return out;
}

// An independent decode through libpng's simplified API, as 0xAARRGGBB words.
bool reference_decode(const std::string &bytes, int &width, int &height, std::vector<uint32_t> &words)
{
    std::string clean = without_colour_space(bytes);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, clean.data(), clean.size()))
        return false;
    // 16-bit samples are scaled to 8 bits without any gamma step, as the
    // image kit does; BGRA is 0xAARRGGBB read as a little-endian word.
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
    Surface surface(width, height, demo_format());
    loadpng(path.c_str(), surface, demo_format());
    const auto *pixels = static_cast<const uint32_t *>(surface.lock());
    std::vector<uint32_t> words(pixels, pixels + width * height);
    surface.unlock();
    return words;
}

std::string failure_of(const std::string &path)
{
    try {
        Surface surface(32, 32, demo_format());
        loadpng(path.c_str(), surface, demo_format());
    } catch (const Error &error) {
        return error.message();
    }
    return "(no error)";
}

} // namespace

TEST(ImageCorpus, ColourFilesLoadAsAnIndependentDecodeGivesThem)
{
    if (!exists(corpus + "/README.md"))
        GTEST_SKIP() << "no shared PNG test images at " << corpus;
    std::vector<std::string> files;
    for (const char *folder : {"/pngsuite", "/pngsuite/interlaced", "/badpal"})
        for (const std::string &file : png_files(corpus + folder))
            files.push_back(file);
    ASSERT_FALSE(files.empty());

    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        std::string bytes = contents_of(file);
        int colour_type = colour_type_of(bytes);
        if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
            EXPECT_EQ(failure_of(file), "Titan error - Gray scale PNG files not supported yet");
            continue;
        }
        // This libpng's simplified API turns interlaced 16-bit files into
        // wrong 8-bit samples (ibasn2c16's first pixel, stored as ffff ffff
        // 0000, comes back as ff 08 00); those files are checked against
        // their plain siblings below instead.
        if (bit_depth_of(bytes) == 16 && interlaced(bytes))
            continue;
        int width = 0, height = 0;
        std::vector<uint32_t> expected;
        ASSERT_TRUE(reference_decode(bytes, width, height, expected));
        std::vector<uint32_t> words = load(file, width, height);
        for (size_t i = 0; i < words.size(); i++) {
            // tRNS gives the reference an alpha that the 24-bit and indexed
            // formats have no place for; their top byte is always 0.
            uint32_t want = colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? expected[i] : expected[i] & 0xffffffu;
            ASSERT_EQ(words[i], want) << "pixel " << i % width << "," << i / width;
        }
    }
}

// The interlaced files hold the same pictures as their plain siblings; this
// also covers the low bit depths whose interlaced forms some conversions get
// wrong.
TEST(ImageCorpus, InterlacedFilesMatchTheirPlainSiblings)
{
    if (!exists(corpus + "/README.md"))
        GTEST_SKIP() << "no shared PNG test images at " << corpus;
    int compared = 0;
    for (const char *folder : {"/pngsuite", "/pngsuite/interlaced"}) {
        for (const std::string &file : png_files(corpus + folder)) {
            std::string name = file.substr(file.rfind('/') + 1);
            std::string plain = corpus + "/pngsuite/" + name.substr(1);
            if (name[0] != 'i' || !exists(plain))
                continue;
            SCOPED_TRACE(file);
            int colour_type = colour_type_of(contents_of(file));
            if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
                continue;
            compared++;
            EXPECT_EQ(load(file, 32, 32), load(plain, 32, 32));
        }
    }
    EXPECT_GT(compared, 0) << "no interlaced colour file had a plain sibling";
}

TEST(ImageCorpus, DamagedFilesEndInAnError)
{
    if (!exists(corpus + "/README.md"))
        GTEST_SKIP() << "no shared PNG test images at " << corpus;
    std::vector<std::string> files = png_files(corpus + "/crashers");
    ASSERT_FALSE(files.empty());
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        std::string message = failure_of(file);
        int colour_type = colour_type_of(contents_of(file));
        // A greyscale header may be refused for its colour type before the
        // damage further on is reached; either way the load fails.
        if (colour_type == PNG_COLOR_TYPE_GRAY && message == "Titan error - Gray scale PNG files not supported yet")
            continue;
        EXPECT_EQ(message.rfind("Titan error - Damaged PNG file: ", 0), 0u) << message;
    }
}
