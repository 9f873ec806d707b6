// Draws the demo's thirteen pictures, or the program's icons, into a directory:
//   make_assets DIR             the pictures of data/
//   make_assets --icons DIR     dorbo3-48.png, dorbo3-128.png, dorbo3-256.png
//                               (packaging/icons/)
// The output depends on this source alone, so the committed files can be
// checked against it.
#include <cstdio>
#include <exception>
#include <string>

#include "art.h"

int main(int argc, char **argv)
{
    const bool icons = argc == 3 && std::string(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: %s [--icons] DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[argc - 1];
    try {
        if (icons) {
            for (int size : {48, 128, 256}) {
                Icon drawn = icon(size);
                write_png(dir + "/dorbo3-" + std::to_string(size) + ".png", drawn.picture, drawn.opacity);
            }
            return 0;
        }
        write_png(dir + "/neige.color.png", snow_colour());
        write_png(dir + "/neige.shadow.png", snow_mask());
        write_png(dir + "/fly_spr_col.png", fly_colour());
        write_png(dir + "/fly_spr_sdw.png", fly_mask());
        write_png(dir + "/rond.color.png", ball_shading());
        write_png(dir + "/rond.shadow.png", ball_mask());
        write_png(dir + "/coat_up.png", hood_rim_mask());
        write_png(dir + "/coat.png", coat_colour());
        write_png(dir + "/coat_sdw.png", coat_mask());
        write_png(dir + "/rock.png", rock());
        write_png(dir + "/sang1.png", splash(1));
        write_png(dir + "/sang2.png", splash(2));
        write_png(dir + "/sang3.png", splash(3));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_assets: %s\n", error.what());
        return 1;
    }
    return 0;
}
