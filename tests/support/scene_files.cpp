/*
 * Turns a SceneFiles description into files on disk. write_scene pairs each fixed file name and
 * size with its Paint, and write_picture samples that Paint into a buffer and picks the PNG kind.
 * The camera text is written last, exactly as given.
 */
#include "scene_files.h"

#include <fstream>
#include <vector>

#include "png_file.h"

namespace {

// The Paint is called once for each pixel, row by row from the top, so one that keeps state can
// rely on that order.
void write_picture(const std::string &dir, const SceneFiles &files, const std::string &name, int width,
                   int height, const Paint &paint)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[static_cast<size_t>(y) * width + x] = paint(x, y);
    // Looked up by bare file name, such as "coat.png", without the directory.
    if (files.with_alpha.count(name))
        write_png_rgba(dir + "/" + name, width, height, pixels);
    else
        write_png_rgb(dir + "/" + name, width, height, pixels);
}

} // namespace

void write_scene(const std::string &dir, const SceneFiles &f)
{
    // The paints are references into f, so no function object is copied.
    const struct {
        const char *name;
        int width, height;
        const Paint &paint;
    } pictures[] = {
        {"neige.color.png", 128, 128, f.neige_color},
        {"neige.shadow.png", 128, 128, f.neige_shadow},
        {"fly_spr_col.png", 128, 128, f.fly_col},
        {"fly_spr_sdw.png", 128, 128, f.fly_sdw},
        {"rond.color.png", 128, 128, f.rond_color},
        {"rond.shadow.png", 128, 128, f.rond_shadow},
        {"coat_up.png", 128, 128, f.coat_up},
        {"coat.png", 128, 128, f.coat},
        {"coat_sdw.png", 128, 128, f.coat_sdw},
        {"rock.png", 320, 150, f.rock},
        {"sang1.png", 320, 200, f.sang1},
        {"sang2.png", 320, 200, f.sang2},
        {"sang3.png", 320, 200, f.sang3},
    };
    for (const auto &picture : pictures)
        write_picture(dir, f, picture.name, picture.width, picture.height, picture.paint);
    std::ofstream(dir + "/cam.cor") << f.cam;
}
