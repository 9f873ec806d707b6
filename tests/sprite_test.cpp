/*
 * Checks make_struct, colorize and make_shad word by word on 128x128 surfaces. The pixel tests
 * fill surfaces through fill, call a builder, then compare its record, or the surface read back by
 * words_of, with words worked out independently. Both helpers take the lock themselves, so a
 * surface must be unlocked when it reaches them. LoggedSurface shows the order of locks, and the
 * last two tests cover calls that must throw Error and leave the pixels alone.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/format.h"
#include "sprite.h"
#include "platform/surface.h"

namespace {

// A picture surface that writes every lock and unlock into a shared log.
class LoggedSurface : public Surface {
public:
    LoggedSurface(std::string name, std::vector<std::string> &log)
        : Surface(128, 128, rgb32()), name_(std::move(name)), log_(log)
    {
    }
    void *lock() override
    {
        // Logged before the base call, so a lock that throws still leaves its entry.
        log_.push_back("lock " + name_);
        return Surface::lock();
    }
    void unlock() override
    {
        log_.push_back("unlock " + name_);
        Surface::unlock();
    }

private:
    std::string name_;
    // A reference, so that several surfaces write into one list and their relative order shows;
    // the vector must outlive the surface.
    std::vector<std::string> &log_;
};

// Writes word(i) for i from 0 to width * height - 1 as one unbroken run of 32-bit words. This
// needs 32 bits per pixel and rows without padding between them; a 16-bit or indexed surface has
// fewer bytes than that per pixel.
void fill(Surface &surface, const std::function<uint32_t(int)> &word)
{
    auto *words = static_cast<uint32_t *>(surface.lock());
    for (int i = 0; i < surface.width() * surface.height(); i++)
        words[i] = word(i);
    surface.unlock();
}

std::vector<uint32_t> words_of(Surface &surface)
{
    auto *words = static_cast<uint32_t *>(surface.lock());
    std::vector<uint32_t> copy(words, words + surface.width() * surface.height());
    surface.unlock();
    return copy;
}

} // namespace

// make_struct takes x1, x2, y1, y2, whereas colorize takes x1, y1, x2, y2. The fill multiplies i
// by an odd number, which modulo 2^32 gives 16384 different words, so a copy that moves a pixel
// cannot pass.
TEST(MakeStruct, CopiesWholeWordsIntoBoxInItsArgumentOrder)
{
    Surface truc(128, 128, rgb32());
    // Top bytes of every kind, including invisible pixels of any colour.
    fill(truc, [](int i) { return static_cast<uint32_t>(i) * 0x9e3779b1u; });
    const std::vector<uint32_t> before = words_of(truc);

    shmil record = make_struct(truc, 0, 75, 60, 120);
    EXPECT_EQ(record.x1, 0.0);
    EXPECT_EQ(record.x2, 75.0);
    EXPECT_EQ(record.y1, 60.0);
    EXPECT_EQ(record.y2, 120.0);
    EXPECT_EQ(record.next, nullptr);
    for (int i = 0; i < 16384; i++)
        ASSERT_EQ(record.dessin[i], before[i]) << i;
    EXPECT_EQ(words_of(truc), before);

    // Float edges are widened exactly, not rounded to a nearby decimal.
    record = make_struct(truc, 0.1f, -2.7f, 1e-3f, 33.3f);
    // x1 is larger than x2 here, so this also shows that the edges are neither sorted nor clamped.
    // Comparing with 0.1 would fail, as 0.1f widens to about 0.1000000015.
    EXPECT_EQ(record.x1, static_cast<double>(0.1f));
    EXPECT_EQ(record.x2, static_cast<double>(-2.7f));
    EXPECT_EQ(record.y1, static_cast<double>(1e-3f));
    EXPECT_EQ(record.y2, static_cast<double>(33.3f));
}

// The grey level is the source's low byte. It is added to each tint channel and capped at 255,
// while the source's top byte stays. Source 0x2a0000f0 with tint 0x0a20ff: f0 + 0a = fa, f0 + 20 =
// 110 capped to ff, f0 + ff capped to ff, giving 0x2afaffff.
TEST(Colorize, TintsTheGreyLevelChannelByChannel)
{
    struct Case {
        const char *what;
        uint32_t source, color, expected;
    };
    const Case cases[] = {
        {"red saturates at 255", 0x000000c8, 0x900000, 0x00ffc8c8},
        {"tint 0 gives grey from the blue byte alone", 0x00123456, 0, 0x00565656},
        {"the tint's top byte is ignored", 0x000000c8, 0xff900000, 0x00ffc8c8},
        {"transparency passes through", 0x80000010, 0x203040, 0x80304050},
        {"invisible stays invisible", 0xff0000c8, 0x102030, 0xffd8e8f8},
        {"no carry between channels", 0x000000ff, 0xffffff, 0x00ffffff},
        {"each channel saturates alone", 0x2a0000f0, 0x0a20ff, 0x2afaffff},
        {"grey 0 leaves the tint", 0x00ffff00, 0x445566, 0x00445566},
    };
    Surface zozo(128, 128, rgb32());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill(zozo, [&](int) { return c.source; });
        shmil record = colorize(zozo, 72, 80, 76, 84, c.color);
        EXPECT_EQ(record.x1, 72.0);
        EXPECT_EQ(record.y1, 80.0);
        EXPECT_EQ(record.x2, 76.0);
        EXPECT_EQ(record.y2, 84.0);
        EXPECT_EQ(record.next, nullptr);
        for (int i = 0; i < 16384; i++)
            ASSERT_EQ(record.dessin[i], c.expected) << std::hex << record.dessin[i] << " at " << std::dec << i;
        // Only read.
        for (uint32_t word : words_of(zozo))
            ASSERT_EQ(word, c.source);
    }
}

// Index i is split over the low and the top byte, so all words differ and a misplaced pixel shows.
// With tint 0 the low byte is repeated in three channels: i = 0x1234 is stored as 0x12000034 and
// must come out as 0x12343434.
TEST(Colorize, KeepsPixelPositions)
{
    Surface zozo(128, 128, rgb32());
    fill(zozo, [](int i) { return static_cast<uint32_t>(i & 0xff) | static_cast<uint32_t>(i >> 8) << 24; });
    shmil record = colorize(zozo, 0, 0, 1, 1, 0);
    for (int i = 0; i < 16384; i++) {
        uint32_t grey = static_cast<uint32_t>(i & 0xff);
        ASSERT_EQ(record.dessin[i], static_cast<uint32_t>(i >> 8) << 24 | grey * 0x010101) << i;
    }
}

// make_shad changes both surfaces: the colour surface loses its top byte, and the mask surface
// takes over the colour with its own old blue byte on top. Colour 0xfe0a0b0c with mask 0x00404040
// leaves 0x000a0b0c and 0x400a0b0c.
TEST(MakeShad, MaskBlueByteBecomesTransparency)
{
    struct Case {
        const char *what;
        uint32_t colour, mask, colour_after, shadow_after;
    };
    const Case cases[] = {
        {"black mask: opaque", 0x7f112233, 0x000000, 0x00112233, 0x00112233},
        {"white mask: invisible", 0x00445566, 0xffffff, 0x00445566, 0xff445566},
        {"pure blue counts as white", 0xff778899, 0x0000ff, 0x00778899, 0xff778899},
        {"red and green are discarded", 0x00aabbcc, 0xffff00, 0x00aabbcc, 0x00aabbcc},
        {"the mask's top byte is discarded", 0x12010203, 0x80808080, 0x00010203, 0x80010203},
        {"grey blends", 0xfe0a0b0c, 0x00404040, 0x000a0b0c, 0x400a0b0c},
    };
    const int n = sizeof cases / sizeof cases[0];
    Surface couleur(128, 128, rgb32());
    Surface shadow(128, 128, rgb32());
    fill(couleur, [&](int i) { return cases[i % n].colour; });
    fill(shadow, [&](int i) { return cases[i % n].mask; });

    make_shad(couleur, shadow);
    const std::vector<uint32_t> colour_after = words_of(couleur);
    const std::vector<uint32_t> shadow_after = words_of(shadow);
    for (int i = 0; i < 16384; i++) {
        SCOPED_TRACE(cases[i % n].what);
        ASSERT_EQ(colour_after[i], cases[i % n].colour_after) << i;
        ASSERT_EQ(shadow_after[i], cases[i % n].shadow_after) << i;
    }
}

// One colour surface can serve several masks: the first call only clears its top byte, so the
// second finds nothing left to change.
TEST(MakeShad, SecondMaskLeavesColourAsAfterFirst)
{
    Surface couleur(128, 128, rgb32());
    Surface first(128, 128, rgb32());
    Surface second(128, 128, rgb32());
    fill(couleur, [](int i) { return static_cast<uint32_t>(i) * 0x01000193u; });
    fill(first, [](int i) { return static_cast<uint32_t>(i * 7); });
    fill(second, [](int i) { return static_cast<uint32_t>(i * 13 + 5); });

    make_shad(couleur, first);
    const std::vector<uint32_t> colour_once = words_of(couleur);
    make_shad(couleur, second);
    EXPECT_EQ(words_of(couleur), colour_once);

    const std::vector<uint32_t> one = words_of(first);
    const std::vector<uint32_t> two = words_of(second);
    for (int i = 0; i < 16384; i++) {
        uint32_t colour = colour_once[i];
        ASSERT_EQ(colour >> 24, 0u);
        ASSERT_EQ(one[i], (static_cast<uint32_t>(i * 7) & 0xff) << 24 | colour) << i;
        ASSERT_EQ(two[i], (static_cast<uint32_t>(i * 13 + 5) & 0xff) << 24 | colour) << i;
    }
}

TEST(Builders, LockEachSurfaceOnceInOrder)
{
    std::vector<std::string> log;
    LoggedSurface couleur("couleur", log);
    LoggedSurface shadow("shadow", log);

    make_shad(couleur, shadow);
    // The locks nest: the mask is locked first and released last.
    EXPECT_EQ(log, (std::vector<std::string>{"lock shadow", "lock couleur", "unlock couleur", "unlock shadow"}));

    log.clear();
    make_struct(shadow, 0, 1, 0, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"lock shadow", "unlock shadow"}));

    log.clear();
    colorize(couleur, 0, 0, 1, 1, 0x123456);
    EXPECT_EQ(log, (std::vector<std::string>{"lock couleur", "unlock couleur"}));
}

// The second lock of the same surface throws, and the first must then be released before any pixel
// is written. The fill sets every top byte to ff because clearing it is a change make_shad would
// make.
TEST(MakeShad, SameSurfaceTwiceFailsUntouchedAndUnlocked)
{
    Surface surface(128, 128, rgb32());
    fill(surface, [](int i) { return 0xff000000u | static_cast<uint32_t>(i); });
    const std::vector<uint32_t> before = words_of(surface);
    try {
        make_shad(surface, surface);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_STREQ(error.message(), "surface is already locked");
    }
    // words_of locks again: it would throw if the surface had been left locked.
    EXPECT_EQ(words_of(surface), before);
}

TEST(Builders, RefuseSurfacesThatAreNotPictures)
{
    struct Case {
        const char *what;
        int width, height;
        Format format;
    };
    // The 16384x1 surface has as many pixels as a 128x128 picture, so a check of the pixel count
    // alone would let it through.
    const Case cases[] = {
        {"narrow", 127, 128, rgb32()},
        {"short", 128, 127, rgb32()},
        {"large", 256, 256, rgb32()},
        {"one row", 16384, 1, rgb32()},
        {"swapped channels", 128, 128, Format(32, 0xff, 0xff00, 0xff0000, 0)},
        {"with alpha mask", 128, 128, Format(32, 0xff0000, 0xff00, 0xff, 0xff000000)},
        {"16-bit", 128, 128, Format(16, 0xf800, 0x7e0, 0x1f, 0)},
        {"indexed", 128, 128, Format(8)},
    };
    // make_shad appears twice so that each of its two arguments is the wrong one in turn.
    const std::vector<std::pair<const char *, std::function<void(Surface &, Surface &)>>> builders = {
        {"make_shad", [](Surface &odd, Surface &good) { make_shad(odd, good); }},
        {"make_shad", [](Surface &odd, Surface &good) { make_shad(good, odd); }},
        {"make_struct", [](Surface &odd, Surface &) { make_struct(odd, 0, 1, 0, 1); }},
        {"colorize", [](Surface &odd, Surface &) { colorize(odd, 0, 0, 1, 1, 0); }},
    };
    for (const Case &c : cases) {
        for (const auto &builder : builders) {
            SCOPED_TRACE(std::string(c.what) + " given to " + builder.first);
            Surface odd(c.width, c.height, c.format);
            Surface good(128, 128, rgb32());
            // The set top bit would be lost if make_shad wrote to the good surface before it
            // checked the other one.
            fill(good, [](int i) { return static_cast<uint32_t>(i) | 0x80000000u; });
            const std::vector<uint32_t> good_before = words_of(good);
            try {
                builder.second(odd, good);
                // Unlike FAIL, this does not leave the test, so the remaining combinations still
                // run.
                ADD_FAILURE() << "no error";
            } catch (const Error &error) {
                EXPECT_EQ(std::string(error.message()),
                          std::string(builder.first) +
                              ": the surface is not a 128x128 picture of 32-bit 0x00RRGGBB pixels");
            }
            // Neither surface was left locked nor changed.
            EXPECT_NO_THROW({
                odd.lock();
                odd.unlock();
            });
            EXPECT_EQ(words_of(good), good_before);
        }
    }
}
