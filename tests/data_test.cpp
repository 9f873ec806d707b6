// data/ holds what tools/make_assets draws, in the sizes and kinds the demo
// reads, and a camera path that reads whole; packaging/icons/ holds the
// icons it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "campath.h"
#include "png_file.h"
#include "program_run.h"
#include "support.h"

namespace {

const std::string data_dir = std::string(DORBO3_SOURCE_DIR) + "/data";

// The asset generator drawing into a fresh folder: its status and messages.
ProgramEnd generate(const std::string &folder, const std::vector<std::string> &args)
{
    std::string binary = DORBO3_BINARY;
    ProgramRun run;
    run.dir = folder;
    // The generator is looked for in the same folder as the program named by DORBO3_BINARY:
    // everything before the last slash is kept.
    run.program = binary.substr(0, binary.rfind('/')) + "/make_assets";
    run.args = args;
    return run_program(run, 120);
}

struct Asset {
    const char *name;
    int width, height;
    bool keyed; // drawn on exact white, which must stay truecolour without alpha
};

const Asset assets[] = {
    {"neige.color.png", 128, 128, false}, {"neige.shadow.png", 128, 128, false},
    {"fly_spr_col.png", 128, 128, false}, {"fly_spr_sdw.png", 128, 128, false},
    {"rond.color.png", 128, 128, false},  {"rond.shadow.png", 128, 128, false},
    {"coat_up.png", 128, 128, false},     {"coat.png", 128, 128, false},
    {"coat_sdw.png", 128, 128, false},    {"rock.png", 320, 150, true},
    {"sang1.png", 320, 200, true},        {"sang2.png", 320, 200, true},
    {"sang3.png", 320, 200, true},
};

TEST(Data, PicturesAreWhatTheGeneratorDraws)
{
    TempDir temp("assets");
    // A reference into temp, whose folder must exist until the last drawn file has been read.
    const std::string &fresh = temp.path;
    ProgramEnd end = generate(fresh, {fresh});
    // Stops the test here, with the generator's own messages, since the files read below would
    // otherwise be absent or incomplete.
    ASSERT_TRUE(end.exited && end.status == 0)
        << "make_assets " << fresh << ": " << end.status << " " << end.errors;

    for (const Asset &asset : assets) {
        SCOPED_TRACE(asset.name);
        PngFile committed = read_png(data_dir + "/" + asset.name);
        PngFile drawn = read_png(fresh + "/" + asset.name);
        EXPECT_EQ(committed.width, asset.width);
        EXPECT_EQ(committed.height, asset.height);
        EXPECT_EQ(committed.bit_depth, 8);
        // In PNG, colour type 2 is truecolour without alpha and 3 is a palette. Keyed pictures
        // must be type 2, while the others may be either.
        if (asset.keyed)
            EXPECT_EQ(committed.colour_type, 2);
        else
            EXPECT_TRUE(committed.colour_type == 2 || committed.colour_type == 3)
                << "colour type " << committed.colour_type;
        EXPECT_EQ(committed.colour_type, drawn.colour_type);
        EXPECT_EQ(committed.width, drawn.width);
        EXPECT_EQ(committed.height, drawn.height);
        // Comparing inside EXPECT_TRUE gives a one-line failure instead of a dump of both pixel
        // vectors.
        EXPECT_TRUE(committed.pixels == drawn.pixels) << "data/ differs from the generator's output";
    }
}

// Ignores the top byte and accepts exact white only: 0xfffefefe already counts as drawn.
bool blank(uint32_t pixel) { return (pixel & 0xffffff) == 0xffffff; }

TEST(Data, EachSplashKeepsTheEarlierOnesAndAddsToThem)
{
    PngFile previous = read_png(data_dir + "/rock.png");
    ASSERT_TRUE(std::any_of(previous.pixels.begin(), previous.pixels.end(), blank));
    ASSERT_FALSE(std::all_of(previous.pixels.begin(), previous.pixels.end(), blank));

    PngFile earlier;
    // Starts from an all-white picture of 64000 pixels, so the first splash has nothing to keep
    // but must still draw something, and the size check in the loop holds for it too.
    earlier.pixels.assign(320 * 200, 0xffffffff);
    for (const char *name : {"sang1.png", "sang2.png", "sang3.png"}) {
        SCOPED_TRACE(name);
        PngFile splash = read_png(data_dir + "/" + name);
        ASSERT_EQ(splash.pixels.size(), earlier.pixels.size());
        bool grows = false;
        for (size_t i = 0; i < splash.pixels.size(); i++) {
            // Only coverage is compared: a pixel drawn earlier may change colour but may not
            // return to white.
            if (!blank(earlier.pixels[i])) {
                ASSERT_FALSE(blank(splash.pixels[i])) << "pixel " << i << " of the earlier splash is lost";
            }
            if (blank(earlier.pixels[i]) && !blank(splash.pixels[i]))
                grows = true;
        }
        EXPECT_TRUE(grows);
        EXPECT_TRUE(std::any_of(splash.pixels.begin(), splash.pixels.end(), blank));
        // Each splash becomes the baseline for the next, so what sang1 draws must still be covered
        // in sang3.
        earlier = splash;
    }
}

TEST(Data, TheCameraPathReadsToItsFinalFlag)
{
    movptr head = readcam((data_dir + "/cam.cor").c_str());
    int keyframes = 0;
    for (movptr p = head; p; p = p->next)
        keyframes++;
    freecam(head);
    EXPECT_GE(keyframes, 8);
    EXPECT_LE(keyframes, 12);

    // Nothing but the final flag follows the last keyframe: no keyframe was
    // cut short and dropped.
    std::ifstream file(data_dir + "/cam.cor");
    std::stringstream text;
    text << file.rdbuf();
    std::istringstream numbers(text.str());
    std::string word;
    int words = 0;
    while (numbers >> word)
        words++;
    // A keyframe takes seven words, its flag and six values, and the final flag adds one: 8
    // keyframes need 57 words. A keyframe dropped for being incomplete, or text after the final
    // flag, would leave more words than this.
    EXPECT_EQ(words, keyframes * 7 + 1);
}

TEST(Icons, AreWhatTheGeneratorDraws)
{
    TempDir temp("icons");
    const std::string &fresh = temp.path;
    ProgramEnd end = generate(fresh, {"--icons", fresh});
    ASSERT_TRUE(end.exited && end.status == 0)
        << "make_assets --icons " << fresh << ": " << end.status << " " << end.errors;

    for (int size : {48, 128, 256}) {
        std::string name = "dorbo3-" + std::to_string(size) + ".png";
        SCOPED_TRACE(name);
        PngFile committed = read_png(std::string(DORBO3_SOURCE_DIR) + "/packaging/icons/" + name);
        PngFile drawn = read_png(fresh + "/" + name);
        EXPECT_EQ(committed.width, size);
        EXPECT_EQ(committed.height, size);
        // Colour type 6 is truecolour with alpha, which the transparent corners need.
        EXPECT_EQ(committed.colour_type, 6);
        EXPECT_EQ(committed.bit_depth, 8);
        EXPECT_TRUE(committed.pixels == drawn.pixels) << "packaging/icons/ differs from the generator's output";

        // A round head on a clear ground: the corners are transparent, the
        // middle (the face between the eyes) is opaque.
        auto alpha = [&](int x, int y) { return committed.pixels[static_cast<size_t>(y) * size + x] >> 24; };
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(alpha(x, y), 0u) << "corner " << x << "," << y;
        // For the 48-pixel icon this is the pixel at 24, 24.
        EXPECT_EQ(alpha(size / 2, size / 2), 0xffu);
    }
}

} // namespace
