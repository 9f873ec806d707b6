/*
 * Turns the description of an X visual into a pixel format, or into a reason why there is none.
 * The choice among several visuals rests on the same test, reading a format of 0 bits as a
 * refusal. The default is tried first, and the whole list is searched only after it has failed.
 */
#include "x11/visual.h"

#include "pixels/pixman_format.h"

const char *visual_class_name(int visual_class)
{
    switch (visual_class) {
    case visual_static_gray:
        return "StaticGray";
    case visual_gray_scale:
        return "GrayScale";
    case visual_static_color:
        return "StaticColor";
    case visual_pseudo_color:
        return "PseudoColor";
    case visual_true_color:
        return "TrueColor";
    case visual_direct_color:
        return "DirectColor";
    default:
        return "unknown class";
    }
}

Format display_format_for(const VisualDescription &visual, std::string &why)
{
    std::string name = std::string("unsupported X visual: ") + visual_class_name(visual.visual_class) +
                       ", depth " + std::to_string(visual.depth);
    // Colour-mapped visuals would need a palette that this console never sets up.
    if (visual.visual_class != visual_true_color) {
        why = name + " (only TrueColor can be shown)";
        return Format();
    }
    int bits = visual.bits_per_pixel;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        why = name + ", " + std::to_string(bits) + " bits per pixel";
        return Format();
    }
    Format format(bits, visual.red_mask, visual.green_mask, visual.blue_mask, 0);
    if (!pixman_handles(format)) {
        why = name + ", no conversion to its channel masks";
        return Format();
    }
    // The caller's string may still hold an earlier reason; success leaves it empty.
    why.clear();
    return format;
}

int choose_visual(const std::vector<VisualDescription> &visuals, int default_index, std::string &why)
{
    std::string default_why;
    // at() throws std::out_of_range for an index outside the list, a negative one included, since
    // the cast makes that huge.
    const VisualDescription &screen_default = visuals.at(static_cast<size_t>(default_index));
    if (display_format_for(screen_default, default_why).bits() != 0) {
        why.clear();
        return default_index;
    }
    int best = -1;
    for (int i = 0; i < static_cast<int>(visuals.size()); i++) {
        std::string unused;
        if (display_format_for(visuals[i], unused).bits() == 0)
            continue;
        if (best < 0) {
            best = i;
            continue;
        }
        bool default_depth = visuals[i].depth == screen_default.depth;
        bool best_default_depth = visuals[best].depth == screen_default.depth;
        // Having the default's depth outranks being deeper; depth decides only when both or
        // neither have it, and the strict comparison keeps the first listed. With a default of
        // depth 8 and usable visuals of 16, 24 and 24, the first 24 wins.
        if (default_depth != best_default_depth ? default_depth : visuals[i].depth > visuals[best].depth)
            best = i;
    }
    why = best < 0 ? default_why : "";
    return best;
}
