#pragma once
// A working directory of the demo's files, drawn by the tests themselves so
// that each rule shows plainly in the frames.

#include <cstdint>
#include <functional>
#include <set>
#include <string>

// The word of pixel (x, y), 0xAARRGGBB; the top byte is kept only in files
// written with alpha.
using Paint = std::function<uint32_t(int x, int y)>;

inline Paint flat(uint32_t word)
{
    return [word](int, int) { return word; };
}

struct SceneFiles {
    // Nothing of a sprite shows by default: black colours under white masks.
    Paint neige_color = flat(0), neige_shadow = flat(0xffffff);
    Paint fly_col = flat(0), fly_sdw = flat(0xffffff);
    Paint rond_color = flat(0), rond_shadow = flat(0xffffff), coat_up = flat(0xffffff);
    Paint coat = flat(0), coat_sdw = flat(0xffffff);
    // Nothing of the rock or the splashes is drawn by default either.
    Paint rock = flat(0xffffff);
    Paint sang1 = flat(0xffffff), sang2 = flat(0xffffff), sang3 = flat(0xffffff);
    // File names to write as truecolour with alpha (colour type 6).
    std::set<std::string> with_alpha;
    // The camera path; by default no keyframe.
    std::string cam = "1\n";
};

// Writes the thirteen images and "cam.cor" into `dir`.
void write_scene(const std::string &dir, const SceneFiles &files);
