#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "x11/visual.h"

namespace {

struct VisualCase {
    const char *name;       // the test's name: the description below repeats for different masks
    VisualDescription visual;
    Format expected;        // bits() 0: refused
    const char *message;    // start of the refusal
};

void PrintTo(const VisualCase &c, std::ostream *out)
{
    *out << visual_class_name(c.visual.visual_class) << " depth " << c.visual.depth << " at "
         << c.visual.bits_per_pixel << " bits";
}

class VisualChoice : public ::testing::TestWithParam<VisualCase> {};

TEST_P(VisualChoice, FormatOrReason)
{
    const VisualCase &c = GetParam();
    std::string why;
    Format format = display_format_for(c.visual, why);
    EXPECT_EQ(format, c.expected);
    if (c.expected.bits() == 0) {
        EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
    } else {
        EXPECT_EQ(why, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, VisualChoice,
    ::testing::Values(
        // What Xvfb and common servers offer: the bits come from the pixmap
        // formats, not from the depth.
        VisualCase{"TrueColor24At32", {visual_true_color, 24, 32, 0xff0000, 0xff00, 0xff}, Format(32, 0xff0000, 0xff00, 0xff), ""},
        VisualCase{"TrueColor24At24", {visual_true_color, 24, 24, 0xff0000, 0xff00, 0xff}, Format(24, 0xff0000, 0xff00, 0xff), ""},
        VisualCase{"TrueColor24At32Swapped", {visual_true_color, 24, 32, 0xff, 0xff00, 0xff0000}, Format(32, 0xff, 0xff00, 0xff0000), ""},
        VisualCase{"TrueColor16", {visual_true_color, 16, 16, 0xf800, 0x7e0, 0x1f}, Format(16, 0xf800, 0x7e0, 0x1f), ""},
        VisualCase{"TrueColor15At16", {visual_true_color, 15, 16, 0x7c00, 0x3e0, 0x1f}, Format(16, 0x7c00, 0x3e0, 0x1f), ""},
        VisualCase{"TrueColor30At32", {visual_true_color, 30, 32, 0x3ff00000, 0xffc00, 0x3ff}, Format(32, 0x3ff00000, 0xffc00, 0x3ff), ""},
        // Refused, each with the visual named.
        VisualCase{"PseudoColor8", {visual_pseudo_color, 8, 8, 0, 0, 0}, Format(), "unsupported X visual: PseudoColor, depth 8"},
        VisualCase{"StaticGray1", {visual_static_gray, 1, 1, 0, 0, 0}, Format(), "unsupported X visual: StaticGray, depth 1"},
        VisualCase{"DirectColor24", {visual_direct_color, 24, 32, 0xff0000, 0xff00, 0xff}, Format(),
                   "unsupported X visual: DirectColor, depth 24"},
        VisualCase{"TrueColor12", {visual_true_color, 12, 12, 0xf00, 0xf0, 0xf}, Format(),
                   "unsupported X visual: TrueColor, depth 12, 12 bits per pixel"},
        // Masks that interleave or leave holes have no conversion.
        VisualCase{"TrueColor16InterleavedMasks", {visual_true_color, 16, 16, 0xf800, 0x1f, 0x7e0}, Format(),
                   "unsupported X visual: TrueColor, depth 16, no conversion"},
        VisualCase{"TrueColor16MasksWithHoles", {visual_true_color, 16, 16, 0xf801, 0x7e0, 0x1e}, Format(),
                   "unsupported X visual: TrueColor, depth 16, no conversion"}),
    [](const ::testing::TestParamInfo<VisualCase> &info) { return std::string(info.param.name); });

} // namespace
