#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/format.h"

// What the X server tells about its default visual, in plain numbers so the
// choice below can be made (and tested) without a server.
struct VisualDescription {
    int visual_class = 0; // the X visual class codes, see visual_class_name()
    int depth = 0;
    int bits_per_pixel = 0; // from the server's pixmap formats for that depth
    uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
};

// The X visual class codes (as in X.h).
enum : int {
    visual_static_gray = 0,
    visual_gray_scale = 1,
    visual_static_color = 2,
    visual_pseudo_color = 3,
    visual_true_color = 4,
    visual_direct_color = 5,
};

const char *visual_class_name(int visual_class);

// The pixel format to write for this visual, or an empty format (bits() 0)
// with `why` telling what is wrong, e.g.
// "unsupported X visual: PseudoColor, depth 8 (only TrueColor can be shown)".
Format display_format_for(const VisualDescription &visual, std::string &why);

// Which of a screen's visuals to show pictures with: the default one
// (`visuals[default_index]`) where it can be shown; else, as on a screen
// whose default is DirectColor or StaticGray but that offers TrueColor too,
// a TrueColor one that can: of the default depth where there is one, else
// the deepest, the first listed among equals. -1 when none can, with `why`
// telling what is wrong with the default.
int choose_visual(const std::vector<VisualDescription> &visuals, int default_index, std::string &why);
