/*
 * Checks two decisions about X visuals from plain descriptions, with no server needed. The first
 * suite asks display_format_for whether one visual can be shown and in which Format; the second
 * asks choose_visual which entry of a screen's list to take. Both report a refusal through a
 * string, and both suites hold that string to the same rule: empty on success, starting with the
 * expected text on refusal. New cases are added as rows in the two tables.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "x11/visual.h"

namespace {

// One visual and the outcome wanted for it. The name becomes part of a googletest test name, so it
// must be unique in the table and made of letters and digits.
struct VisualCase {
    const char *name; // the test's name: the description below repeats for different masks
    VisualDescription visual;
    Format expected;     // bits() 0: refused
    const char *message; // start of the refusal
};

// googletest finds this by argument lookup when it prints a parameter, so it has to stay in the
// namespace of VisualCase.
void PrintTo(const VisualCase &c, std::ostream *out)
{
    *out << visual_class_name(c.visual.visual_class) << " depth " << c.visual.depth << " at "
         << c.visual.bits_per_pixel << " bits";
}

class VisualChoice : public ::testing::TestWithParam<VisualCase> {};

// A refusal must also return a Format equal to the default one, since the comparison is made for
// accepted and refused cases alike.
TEST_P(VisualChoice, FormatOrReason)
{
    const VisualCase &c = GetParam();
    std::string why;
    Format format = display_format_for(c.visual, why);
    EXPECT_EQ(format, c.expected);
    if (c.expected.bits() == 0) {
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        // The rows can leave out the tail of a message.
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
    } else {
        EXPECT_EQ(why, "");
    }
}

// The three masks are listed in the order Format takes them, so an accepted row repeats its own
// masks in the expected Format. In the row with holes, 0xf801 is bits 11 to 15 plus a stray bit 0,
// and 0x1e lacks that bit. The masks of that row still cover all 16 bits without overlap, so only
// their being contiguous is at stake. The lambda at the end supplies the test names.
INSTANTIATE_TEST_SUITE_P(
    Visuals, VisualChoice,
    ::testing::Values(
        // What Xvfb and common servers offer: the bits come from the pixmap
        // formats, not from the depth.
        VisualCase{"TrueColor24At32",
                   {visual_true_color, 24, 32, 0xff0000, 0xff00, 0xff},
                   Format(32, 0xff0000, 0xff00, 0xff),
                   ""},
        VisualCase{"TrueColor24At24",
                   {visual_true_color, 24, 24, 0xff0000, 0xff00, 0xff},
                   Format(24, 0xff0000, 0xff00, 0xff),
                   ""},
        VisualCase{"TrueColor24At32Swapped",
                   {visual_true_color, 24, 32, 0xff, 0xff00, 0xff0000},
                   Format(32, 0xff, 0xff00, 0xff0000),
                   ""},
        VisualCase{
            "TrueColor16", {visual_true_color, 16, 16, 0xf800, 0x7e0, 0x1f}, Format(16, 0xf800, 0x7e0, 0x1f), ""},
        VisualCase{"TrueColor15At16",
                   {visual_true_color, 15, 16, 0x7c00, 0x3e0, 0x1f},
                   Format(16, 0x7c00, 0x3e0, 0x1f),
                   ""},
        VisualCase{"TrueColor30At32",
                   {visual_true_color, 30, 32, 0x3ff00000, 0xffc00, 0x3ff},
                   Format(32, 0x3ff00000, 0xffc00, 0x3ff),
                   ""},
        // Refused, each with the visual named.
        VisualCase{"PseudoColor8",
                   {visual_pseudo_color, 8, 8, 0, 0, 0},
                   Format(),
                   "unsupported X visual: PseudoColor, depth 8"},
        VisualCase{"StaticGray1",
                   {visual_static_gray, 1, 1, 0, 0, 0},
                   Format(),
                   "unsupported X visual: StaticGray, depth 1"},
        VisualCase{"DirectColor24",
                   {visual_direct_color, 24, 32, 0xff0000, 0xff00, 0xff},
                   Format(),
                   "unsupported X visual: DirectColor, depth 24"},
        VisualCase{"TrueColor12",
                   {visual_true_color, 12, 12, 0xf00, 0xf0, 0xf},
                   Format(),
                   "unsupported X visual: TrueColor, depth 12, 12 bits per pixel"},
        // Masks that interleave or leave holes have no conversion.
        VisualCase{"TrueColor16InterleavedMasks",
                   {visual_true_color, 16, 16, 0xf800, 0x1f, 0x7e0},
                   Format(),
                   "unsupported X visual: TrueColor, depth 16, no conversion"},
        VisualCase{"TrueColor16MasksWithHoles",
                   {visual_true_color, 16, 16, 0xf801, 0x7e0, 0x1e},
                   Format(),
                   "unsupported X visual: TrueColor, depth 16, no conversion"}),
    [](const ::testing::TestParamInfo<VisualCase> &info) { return std::string(info.param.name); });

// Which visual a screen's window gets: the default where it can be shown,
// else a TrueColor one, of the default depth first, else the deepest.
struct ScreenCase {
    // Free text with spaces and colons, which is fine because it is only printed and never used as
    // a test name.
    const char *name;
    // Order matters: expected is an index into this list, and equal candidates go to the earlier
    // one.
    std::vector<VisualDescription> visuals;
    int default_index;
    int expected;        // -1: refused
    const char *message; // start of the refusal
};

void PrintTo(const ScreenCase &c, std::ostream *out) { *out << c.name; }

class ScreenVisualChoice : public ::testing::TestWithParam<ScreenCase> {};

// When nothing can be chosen, the reason has to be the default visual's own, even if another entry
// was refused for a different cause.
TEST_P(ScreenVisualChoice, ChosenOrReason)
{
    const ScreenCase &c = GetParam();
    std::string why;
    EXPECT_EQ(choose_visual(c.visuals, c.default_index, why), c.expected);
    if (c.expected < 0) {
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
    } else {
        EXPECT_EQ(why, "");
    }
}

// Differs from true24 in its class alone, so a choice between the two turns on nothing else.
const VisualDescription direct24{visual_direct_color, 24, 32, 0xff0000, 0xff00, 0xff};
const VisualDescription true24{visual_true_color, 24, 32, 0xff0000, 0xff00, 0xff};
// Same masks and pixel size as true24, so only the depth makes it the deeper one.
const VisualDescription true32{visual_true_color, 32, 32, 0xff0000, 0xff00, 0xff};
const VisualDescription true16{visual_true_color, 16, 16, 0xf800, 0x7e0, 0x1f};
// Three, three and two bits fill the byte with no gap, which makes a usable TrueColor at the depth
// of the gray and pseudo visuals.
const VisualDescription true8{visual_true_color, 8, 8, 0xe0, 0x1c, 0x3};
const VisualDescription gray8{visual_static_gray, 8, 8, 0, 0, 0};
const VisualDescription pseudo8{visual_pseudo_color, 8, 8, 0, 0, 0};
const VisualDescription true12{visual_true_color, 12, 12, 0xf00, 0xf0, 0xf}; // no pixel size of ours

// In the second row the default has depth 24, so true24 at index 3 wins over the deeper true32 at
// index 1. In the fourth no TrueColor has depth 8, so the deepest, at index 2, is taken. In the
// last, true12 is unusable and the message is about gray8. No name function is passed, so
// googletest numbers these tests.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenVisualChoice,
    ::testing::Values(
        ScreenCase{"default TrueColor kept, deeper ones passed over", {direct24, true24, true32}, 1, 1, ""},
        ScreenCase{"DirectColor default: TrueColor of its depth, before a deeper one",
                   {direct24, true32, true16, true24},
                   0,
                   3,
                   ""},
        ScreenCase{"StaticGray default: TrueColor of its depth", {gray8, pseudo8, true8, true24}, 0, 2, ""},
        ScreenCase{"none of the default depth: the deepest", {pseudo8, true16, true24, true16}, 0, 2, ""},
        ScreenCase{"equals: the first listed", {direct24, true24, true24}, 0, 1, ""},
        ScreenCase{"a TrueColor with no pixel size of ours is passed over", {direct24, true12, true16}, 0, 2, ""},
        ScreenCase{"no TrueColor: the default's reason",
                   {pseudo8, gray8, direct24},
                   0,
                   -1,
                   "unsupported X visual: PseudoColor, depth 8 (only TrueColor can be shown)"},
        ScreenCase{"only unusable TrueColor: the default's reason",
                   {gray8, true12},
                   0,
                   -1,
                   "unsupported X visual: StaticGray, depth 8"}));

} // namespace
