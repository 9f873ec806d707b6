// The start-up build: which picture and which mask end up in which record,
// over which box, and the snow-tile chain.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "assets.h"
#include "render.h"
#include "scenes.h"
#include "platform/error.h"
#include "scene_files.h"
#include "support.h"

namespace {

// Every picture different in every pixel, and every mask with other bytes
// than its blue one, so that a wrong source or channel shows.
uint32_t snow_colour(int x, int y) { return ((x * 7 + y) & 0xff) << 24 | x << 16 | y << 8 | 0x5a; }
uint32_t snow_mask(int x, int y) { return 0x773300 | ((x + 3 * y) & 0xff); }
uint32_t fly_colour(int x, int y) { return x << 16 | 0x8000 | y; }
uint32_t fly_mask(int x, int y) { return 0x110000 | ((2 * x + y) & 0xff); }
uint32_t ball_grey(int x, int y) { return (x + 2 * y) & 0xff; }
uint32_t ball_colour(int x, int y) { return 0xaa5500 | ball_grey(x, y); }
uint32_t ball_mask(int x, int y) { return 0x121200 | ((3 * x + y) & 0xff); }
uint32_t rim_mask(int x, int y) { return 0xff0000 | ((x ^ y) & 0xff); }
uint32_t coat_colour(int x, int y) { return y << 16 | x << 8 | 0x33; }
uint32_t coat_mask(int x, int y) { return 0x00ee00 | ((x * y) & 0xff); }

uint32_t blue(uint32_t word) { return word & 0xff; }

// The grey level of the ball tinted with `colour`, each channel saturated.
uint32_t tinted(int x, int y, uint32_t colour)
{
    uint32_t g = ball_grey(x, y), word = 0;
    for (int shift : {16, 8, 0}) {
        uint32_t channel = ((colour >> shift) & 0xff) + g;
        word |= (channel > 0xff ? 0xff : channel) << shift;
    }
    return word;
}

class AssetsTest : public ::testing::Test {
protected:
    TempDir temp{"assets"};
    std::string dir = temp.path;
    char previous[PATH_MAX] = {};
    std::unique_ptr<Assets> assets = std::make_unique<Assets>();

    void SetUp() override
    {
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        SceneFiles files;
        files.neige_color = snow_colour;
        files.with_alpha.insert("neige.color.png");
        files.neige_shadow = snow_mask;
        files.fly_col = fly_colour;
        files.fly_sdw = fly_mask;
        files.rond_color = ball_colour;
        files.rond_shadow = ball_mask;
        files.coat_up = rim_mask;
        files.coat = coat_colour;
        files.coat_sdw = coat_mask;
        write_scene(dir, files);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void TearDown() override { ASSERT_EQ(chdir(previous), 0); }
};

using Expected = uint32_t (*)(int x, int y);

void expect_record(const shmil &record, double x1, double y1, double x2, double y2,
                   const std::function<uint32_t(int, int)> &expected, const char *name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(record.x1, x1);
    EXPECT_EQ(record.y1, y1);
    EXPECT_EQ(record.x2, x2);
    EXPECT_EQ(record.y2, y2);
    int wrong = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            if (record.dessin[y * 128 + x] != expected(x, y) && wrong++ < 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << record.dessin[y * 128 + x]
                              << ", not " << expected(x, y);
}

TEST_F(AssetsTest, RecordsTakeTheirPictureMaskAndBox)
{
    build_assets(*assets, Format(32, 0xff0000, 0xff00, 0xff, 0));
    const Assets &a = *assets;

    expect_record(
        a.plinket, 10, 10, 20, 30, [](int x, int y) { return blue(fly_mask(x, y)) << 24 | fly_colour(x, y); },
        "plinket");
    expect_record(
        a.corps, 0, 60, 75, 120, [](int x, int y) { return blue(coat_mask(x, y)) << 24 | coat_colour(x, y); },
        "corps");

    // The round parts: the ball's blue byte as grey, tinted, with the disc's
    // transparency; the hood rim with the ring's instead.
    const struct {
        const shmil &record;
        const char *name;
        double x1, y1, x2, y2;
        uint32_t tint;
        Expected mask;
    } rounds[] = {
        {a.doigt, "doigt", 72, 80, 76, 84, 0x900000, ball_mask},
        {a.hand, "hand", 73, 73, 87, 87, 0x900000, ball_mask},
        {a.bord, "bord", 14, 18, 61, 59, 0x900000, rim_mask},
        {a.face, "face", 14, 18, 61, 59, 0xf09050, ball_mask},
        {a.tete, "tete", 1, 1, 74, 74, 0xff8000, ball_mask},
        {a.eye1, "eye1", 15, 26, 38, 50, 0xaaaaaa, ball_mask},
        {a.eye2, "eye2", 37, 26, 60, 50, 0xaaaaaa, ball_mask},
        {a.pup1, "pup1", 29, 36, 34, 41, 0x000000, ball_mask},
        {a.pup2, "pup2", 40, 36, 45, 41, 0x000000, ball_mask},
    };
    for (const auto &r : rounds)
        expect_record(
            r.record, r.x1, r.y1, r.x2, r.y2,
            [&](int x, int y) { return blue(r.mask(x, y)) << 24 | tinted(x, y, r.tint); }, r.name);
}

TEST_F(AssetsTest, SnowTilesStandInSevenColumnsOfTwo)
{
    build_assets(*assets, Format(32, 0xff0000, 0xff00, 0xff, 0));
    auto upper = [](int x, int y) { return blue(snow_mask(x, y)) << 24 | (snow_colour(x, y) & 0xffffff); };
    // Opaque in every pixel, though the colour file carries alpha.
    auto lower = [](int x, int y) { return snow_colour(x, y) & 0xffffff; };

    shmilptr tile = assets->objptr3;
    for (int i = -3; i <= 3; i++) {
        std::string column = "column " + std::to_string(i);
        ASSERT_NE(tile, nullptr) << column;
        expect_record(*tile, 50 * i, 80, 50 * i + 50, 130, upper, ("upper tile of " + column).c_str());
        tile = tile->next;
        ASSERT_NE(tile, nullptr) << column;
        expect_record(*tile, 50 * i, 130, 50 * i + 50, 180, lower, ("lower tile of " + column).c_str());
        tile = tile->next;
    }
    EXPECT_EQ(tile, nullptr) << "the chain goes on after the lower tile of column 3";

    freetiles(assets->objptr3);
    EXPECT_EQ(assets->objptr3, nullptr);
}

// The tiles repeat two pictures, so a frame draws them all from the first
// copy of each; the frame must be the one their own pictures give, the
// changed tile's pixel included (the wide camera samples it).
TEST_F(AssetsTest, TilesShareTheFirstEqualPictureAndDrawAsTheirOwn)
{
    build_assets(*assets, Format(32, 0xff0000, 0xff00, 0xff, 0));
    const shmil *upper = assets->objptr3;
    const shmil *lower = upper->next;
    ASSERT_EQ(assets->tile_pictures.size(), 14u);
    size_t k = 0;
    for (const shmil *tile = assets->objptr3; tile; tile = tile->next, k++) {
        SCOPED_TRACE("tile " + std::to_string(k));
        EXPECT_EQ(assets->tile_pictures[k], (k % 2 == 0 ? upper : lower)->dessin);
        EXPECT_EQ(std::memcmp(assets->tile_pictures[k], tile->dessin, sizeof tile->dessin), 0);
    }

    // One tile changed by hand is no longer equal, and is drawn from its own.
    shmilptr changed = assets->objptr3->next->next->next; // the lower tile of column -2
    changed->dessin[64 * 128 + 64] ^= 0x00ffffff;
    share_tile_pictures(*assets);
    EXPECT_EQ(assets->tile_pictures[3], changed->dessin);
    EXPECT_EQ(assets->tile_pictures[5], lower->dessin);

    const struct {
        float crx, cry, crz;
    } cameras[] = {{120, 20, 1}, {14, -12, 2.5f}, {280, 110, 0.5f}, {96, -88, 3.7f}};
    for (const auto &camera : cameras) {
        SCOPED_TRACE("camera at zoom " + std::to_string(camera.crz));
        std::vector<uint32_t> got(320 * 200), want(320 * 200);
        draw_flight_frame(got.data(), *assets, camera.crx, camera.cry, camera.crz);
        flight_sky(want.data());
        for (const shmil *record : flight_records(*assets))
            affimg(*record, camera.crx, camera.cry, camera.crz, want.data());
        EXPECT_TRUE(got == want);
    }
}

TEST_F(AssetsTest, AMissingImageStopsTheBuildWithTheLoadersError)
{
    ASSERT_EQ(unlink("coat_sdw.png"), 0);
    try {
        build_assets(*assets, Format(32, 0xff0000, 0xff00, 0xff, 0));
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_STREQ(error.message(), "Titan error - File does not exist");
    }
    // What was built before stays with its owner, whose end releases it.
    EXPECT_NE(assets->objptr3, nullptr);
}

} // namespace
