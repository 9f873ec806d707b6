// The whole run of the real program, headless, through the console's
// recorder: every presented frame lands in a file, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "png_file.h"
#include "program_run.h"
#include "scene_files.h"
#include "support.h"

namespace {

// What one run left behind. The frames stay on disk and are read on demand, so frames() and
// frame() work only while some copy of temp keeps the directory alive; dir is just its path.
struct DemoRun {
    std::shared_ptr<TempDir> temp; // removed with the last copy
    std::string dir;
    ProgramEnd end;
    std::string errors;

    // How many frames were presented.
    int frames() const
    {
        // Counts up from 000001 to the first number without a file, so a gap would hide what
        // follows it. A run that presented nothing gives 0.
        int count = 0;
        char name[32];
        for (;;) {
            std::snprintf(name, sizeof name, "/frames/%06d.png", count + 1);
            if (!std::filesystem::exists(dir + name))
                return count;
            count++;
        }
    }

    // Frame n (1 for the first presented), 0x00RRGGBB.
    std::vector<uint32_t> frame(int n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frames/%06d.png", n);
        PngFile file = read_png(dir + name);
        for (uint32_t &word : file.pixels)
            word &= 0xffffff;
        return file.pixels;
    }
};

// Runs the demo in a fresh directory holding `files`; `options` go after
// "headless" and "record".
DemoRun run_demo(const SceneFiles &files, const std::string &options = "", const char *remove = nullptr)
{
    DemoRun run;
    run.temp = std::make_shared<TempDir>("scenes");
    run.dir = run.temp->path;
    write_scene(run.dir, files);
    // The file has to go after write_scene has put down the whole set and before the program
    // starts.
    if (remove)
        std::filesystem::remove(run.dir + "/" + remove);
    ProgramRun program;
    program.dir = run.dir;
    // Options are joined by semicolons: "key 0" gives headless;record frames;key 0, and an empty
    // string adds no separator. The name frames must match the directory that DemoRun looks in.
    program.env = {"PTC_OPTIONS=headless;record frames" + (options.empty() ? "" : ";" + options)};
    run.end = run_program(program, 120);
    run.errors = run.end.errors;
    return run;
}

// A run that did not exit normally gives -1, which no test here expects, so it cannot pass for a
// real exit code.
int exit_code(const DemoRun &run) { return run.end.exited ? run.end.status : -1; }

// The multiplication puts the row into red and green at once; blue is half the row plus 155. Row
// 199 gives 99 + 155 = 254, so blue does not carry into green on a 200-row screen.
uint32_t sky(int row) { return row * 0x010100u + (row / 2 + 155); }

const uint32_t red = 0xff0000;

// Camera far away: no sprite falls on the screen.
const char *away = "0 10000 10000 10000 10000 1 1\n";

// The number of flight frames tells how many keyframes were played, at 100 frames each. A key ends
// the flight at the next full hundred: 150 gives 200, 200 still gives 200, but 201 gives 300
// because the third keyframe has begun by then. A cam.cor that starts with 1 or 3 gives no flight,
// yet the closing 48 frames still come.
TEST(Scenes, FlightFramesFollowTheKeyframesUntilAKeyWaits)
{
    const std::string three = std::string(away) + away + away + "1\n";
    const struct {
        std::string cam, options;
        int flight;
    } cases[] = {
        {three, "", 300},
        {three, "key 0", 0},
        // A key during a keyframe lets it finish; the next is not played.
        {three, "key 1", 100},
        {three, "key 150", 200},
        {three, "key 200", 200},
        {three, "key 201", 300},
        {"1\n", "", 0},
        {"3 10000 10000 10000 10000 1 1 1\n", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("cam.cor \"" + c.cam + "\", options \"" + c.options + "\"");
        SceneFiles files;
        files.cam = c.cam;
        DemoRun run = run_demo(files, c.options);
        EXPECT_EQ(exit_code(run), 0) << run.errors;
        // Then 45 rock positions and three splashes.
        EXPECT_EQ(run.frames(), c.flight + 45 + 3);
    }
}

TEST(Scenes, TheSkyRunsFromDarkBlueToPale)
{
    SceneFiles files;
    files.cam = std::string(away) + "1\n";
    DemoRun run = run_demo(files);
    ASSERT_EQ(exit_code(run), 0) << run.errors;
    for (int n : {1, 100}) {
        std::vector<uint32_t> frame = run.frame(n);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                ASSERT_EQ(frame[x + y * 320], sky(y)) << "frame " << n << " at (" << x << ", " << y << ")";
    }
    // The loop above trusts sky() for its expected colours, so these literals pin the helper
    // itself.
    EXPECT_EQ(sky(0), 0x00009bu);
    EXPECT_EQ(sky(1), 0x01019bu);
    EXPECT_EQ(sky(100), 0x6464cdu);
    EXPECT_EQ(sky(199), 0xc7c7feu);
}

struct Box {
    int left, top, right, bottom; // inclusive; left > right when empty
    bool operator==(const Box &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

std::ostream &operator<<(std::ostream &out, const Box &b)
{
    return out << "x " << b.left << "–" << b.right << ", y " << b.top << "–" << b.bottom;
}

Box bounds(const std::vector<uint32_t> &frame, uint32_t colour)
{
    // Starts inside out, so the first matching pixel sets all four sides; without a match it comes
    // back unchanged, the value expected for a sprite off the screen. Only exact colours count,
    // and holes within the outline go unnoticed.
    Box box = {320, 200, -1, -1};
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (frame[x + y * 320] == colour) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

TEST(Scenes, TheFlyDriftsWhileTheFirstCameraHoldsThenTheCameraMoves)
{
    const uint32_t green = 0x00ff00, blue = 0x0000ff;
    SceneFiles files;
    files.fly_col = flat(green);
    files.fly_sdw = flat(0);
    files.coat = flat(blue);
    files.coat_sdw = flat(0);
    // The first keyframe's end values must not move the camera.
    files.cam = "0 0 100 0 0 2 1\n"
                "0 0 100 0 0 2 2\n"
                "1\n";
    DemoRun run = run_demo(files);
    ASSERT_EQ(exit_code(run), 0) << run.errors;
    ASSERT_EQ(run.frames(), 200 + 48);

    // Boxes are in screen pixels, so at zoom 2 one camera unit moves them by two. From frame 101
    // to 151 the camera slides 50 units: the fly's left side goes from 156 to 256, the coat's from
    // 0 to 100. By frame 200 it has slid 99 units, or 198 pixels, and the coat is cut off at
    // column 319.
    const struct {
        int frame;
        Box fly, coat;
    } cases[] = {
        // At zoom 2 the fly's start-up box, x 10–20, y 10–30, then its drift.
        {1, {20, 20, 39, 59}, {0, 120, 149, 199}},
        {2, {165, 134, 173, 140}, {0, 120, 149, 199}},
        {51, {161, 139, 168, 145}, {0, 120, 149, 199}},
        {100, {156, 143, 163, 150}, {0, 120, 149, 199}},
        // The fly stays where it stopped; the camera slides one unit a frame.
        {101, {156, 143, 163, 150}, {0, 120, 149, 199}},
        {151, {256, 143, 263, 150}, {100, 120, 249, 199}},
        {200, {354, 143, 361, 150}, {198, 120, 319, 199}},
    };
    for (const auto &c : cases) {
        std::vector<uint32_t> frame = run.frame(c.frame);
        // In frame 200 the listed fly box starts at 354, past the last column, so no green may be
        // found and bounds returns its empty box.
        if (c.fly.left < 320)
            EXPECT_EQ(bounds(frame, green), c.fly) << "the fly in frame " << c.frame;
        else
            EXPECT_EQ(bounds(frame, green), (Box{320, 200, -1, -1})) << "the fly in frame " << c.frame;
        EXPECT_EQ(bounds(frame, blue), c.coat) << "the coat in frame " << c.frame;
    }

    // The rock and the splashes, all white, leave the last flight frame as it is.
    std::vector<uint32_t> last = run.frame(200);
    for (int n = 201; n <= 248; n++)
        ASSERT_TRUE(run.frame(n) == last) << "frame " << n;
}

TEST(Scenes, LaterRecordsCoverEarlierOnesAndTheSnowCoversAll)
{
    SceneFiles files;
    files.rond_shadow = flat(0);
    files.coat_up = [](int x, int) { return x < 64 ? 0u : 0xffffffu; }; // rim on the left half only
    files.coat = flat(0x0000ff);
    files.coat_sdw = flat(0);
    files.fly_col = flat(0x00ff00);
    files.fly_sdw = flat(0);
    files.neige_color = flat(0x336699);
    files.neige_shadow = flat(0);
    files.cam = "0 0 0 0 0 1 1\n1\n";
    DemoRun run = run_demo(files);
    ASSERT_EQ(exit_code(run), 0) << run.errors;
    std::vector<uint32_t> frame = run.frame(1);

    // A point named as one picture over another lies in both, so its colour tells which was drawn
    // later. The chain tete, face, eye2, pup2 is checked link by link at (50, 22), (45, 30) and
    // (42, 38).
    const struct {
        int x, y;
        uint32_t colour;
        const char *what;
    } cases[] = {
        {5, 65, 0xff8000, "tete over corps"},
        {74, 75, 0x900000, "hand over corps"},
        {50, 22, 0xf09050, "face over tete, where the rim is clear"},
        {45, 30, 0xaaaaaa, "eye2 over face"},
        {20, 30, 0x900000, "bord over eye1"},
        {31, 38, 0x000000, "pup1 over bord"},
        {42, 38, 0x000000, "pup2 over eye2"},
        {15, 20, 0x00ff00, "plinket over bord"},
        {30, 100, 0x336699, "an upper snow tile over corps"},
        {30, 150, 0x336699, "a lower snow tile"},
        {100, 10, sky(10), "the sky"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(frame[c.x + c.y * 320], c.colour)
            << c.what << " at (" << c.x << ", " << c.y << "): " << std::hex << frame[c.x + c.y * 320];
}

// The rock: every row its own colour; column 10 exact white, column 11
// almost white.
uint32_t rock_pixel(int x, int y)
{
    // White is the key colour and must let the background through. Column 11 differs from it in
    // the lowest bit only, which shows that the key is matched exactly.
    if (x == 10)
        return 0xffffff;
    if (x == 11)
        return 0xfffffe;
    // Red holds the row, so a rock one row off fails. The fixed blue of 0x40 keeps these pixels
    // apart from both the white key and the black background.
    return y << 16 | (x & 0xff) << 8 | 0x40;
}

TEST(Scenes, TheRockSlidesDownFourRowsAFrameOverTheSavedPicture)
{
    SceneFiles files;
    files.rock = rock_pixel;
    DemoRun run = run_demo(files, "key 0");
    ASSERT_EQ(exit_code(run), 0) << run.errors;
    ASSERT_EQ(run.frames(), 48);

    // No flight frame was presented: the picture under the rock is black.
    for (int n = 1; n <= 45; n++) {
        // The rock's top row goes from -150 to 26. Frame 1 has all 150 rows above the screen and
        // is black; frame 45 shows them on rows 26 to 175.
        int i = -150 + 4 * (n - 1);
        std::vector<uint32_t> frame = run.frame(n);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int r = y - i;
                uint32_t want = r >= 0 && r < 150 && rock_pixel(x, r) != 0xffffff ? rock_pixel(x, r) : 0;
                ASSERT_EQ(frame[x + y * 320], want) << "rock at " << i << ", screen (" << x << ", " << y << ")";
            }
    }
}

TEST(Scenes, ARockWithAlphaHasNoKeyColour)
{
    SceneFiles files;
    // The same picture with every pixel opaque. Once the file carries alpha, the white of column
    // 10 has to be painted instead of left out.
    files.rock = [](int x, int y) { return 0xff000000u | rock_pixel(x, y); };
    files.with_alpha.insert("rock.png");
    DemoRun run = run_demo(files, "key 0");
    ASSERT_EQ(exit_code(run), 0) << run.errors;
    std::vector<uint32_t> last = run.frame(45);
    for (int y = 0; y < 200; y++) {
        uint32_t want = y >= 26 && y <= 175 ? 0xffffff : 0;
        ASSERT_EQ(last[10 + y * 320], want) << "row " << y;
    }
}

TEST(Scenes, SplashesAddUpInRed)
{
    auto in = [](int x, int y, int left, int top) {
        return x >= left && x < left + 100 && y >= top && y < top + 50;
    };
    SceneFiles files;
    files.sang1 = [=](int x, int y) { return in(x, y, 0, 0) ? 0u : 0xffffffu; };
    // Almost white is painted; exact white keeps the red of the first splash.
    files.sang2 = [=](int x, int y) { return in(x, y, 100, 50) ? 0xfffffeu : 0xffffffu; };
    // With alpha, opaque white is no key colour; white with alpha 0 is.
    files.sang3 = [=](int x, int y) { return in(x, y, 200, 100) ? 0xffffffffu : 0x00ffffffu; };
    files.with_alpha.insert("sang3.png");
    DemoRun run = run_demo(files, "key 0");
    ASSERT_EQ(exit_code(run), 0) << run.errors;
    ASSERT_EQ(run.frames(), 48);

    for (int splash = 1; splash <= 3; splash++) {
        std::vector<uint32_t> frame = run.frame(45 + splash);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                // Earlier rectangles stay painted as later ones join, and the three do not
                // overlap. The expected colour is red whatever the file held there: black, almost
                // white or opaque white.
                bool painted =
                    in(x, y, 0, 0) || (splash >= 2 && in(x, y, 100, 50)) || (splash >= 3 && in(x, y, 200, 100));
                ASSERT_EQ(frame[x + y * 320], painted ? red : 0)
                    << "splash " << splash << " at (" << x << ", " << y << ")";
            }
    }
}

TEST(Scenes, AFileThatCannotBeReadEndsTheRunWithItsError)
{
    // The default scene has no flight, so a missing sang2.png leaves the 45 rock positions and one
    // splash: that file is read only after the first splash is shown. Messages are compared whole,
    // which rules out any further error text.
    const struct {
        const char *file;
        int frames;
        const char *message;
    } cases[] = {
        {"cam.cor", 0, "error: could not open cam.cor: No such file or directory\n"},
        {"fly_spr_sdw.png", 0, "error: Titan error - File does not exist\n"},
        {"rock.png", 0, "error: Titan error - File does not exist\n"},
        {"sang2.png", 45 + 1, "error: Titan error - File does not exist\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        DemoRun run = run_demo(SceneFiles(), "", c.file);
        EXPECT_EQ(exit_code(run), 1);
        EXPECT_EQ(run.errors, c.message);
        EXPECT_EQ(run.frames(), c.frames);
    }
}

} // namespace
