// Draws the demo's thirteen pictures into a directory:
//   make_assets DIR
// The output depends on this source alone, so data/ can be checked against it.
#include <cstdio>
#include <exception>
#include <string>

#include "art.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    try {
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
