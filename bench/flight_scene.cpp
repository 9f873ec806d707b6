#include "flight_scene.h"

#include <cwchar>

#include "png_file.h"
#include "surface.h"

namespace {

// The data files are 24-bit RGB: in a picture surface they become 0x00RRGGBB,
// which is what the image loader puts there too.
std::unique_ptr<Surface> picture(const std::string &directory, const char *name)
{
    PngFile file = read_png(directory + "/" + name);
    auto surface = std::make_unique<Surface>(128, 128, Format(32, 0xff0000, 0xff00, 0xff, 0));
    auto *words = static_cast<uint32_t *>(surface->lock());
    for (int i = 0; i < 16384 && i < static_cast<int>(file.pixels.size()); i++)
        words[i] = file.pixels[i] & 0xffffff;
    surface->unlock();
    return surface;
}

std::unique_ptr<shmil> kept(const shmil &record)
{
    return std::make_unique<shmil>(record);
}

} // namespace

FlightScene data_scene(const std::string &directory)
{
    auto snow = picture(directory, "neige.color.png");
    auto snowsdw = picture(directory, "neige.shadow.png");
    make_shad(*snow, *snowsdw);
    auto stique = picture(directory, "fly_spr_col.png");
    auto stique_sdw = picture(directory, "fly_spr_sdw.png");
    make_shad(*stique, *stique_sdw);
    auto balle_reg = picture(directory, "rond.color.png");
    auto balle_reg_sdw = picture(directory, "rond.shadow.png");
    make_shad(*balle_reg, *balle_reg_sdw);
    auto coat_up = picture(directory, "coat_up.png");
    make_shad(*balle_reg, *coat_up);
    auto coat = picture(directory, "coat.png");
    auto coat_sdw = picture(directory, "coat_sdw.png");
    make_shad(*coat, *coat_sdw);

    FlightScene scene;
    auto add = [&](const shmil &record) { scene.records.push_back(kept(record)); };
    add(make_struct(*coat_sdw, 0, 75, 60, 120));                         // corps
    add(colorize(*balle_reg_sdw, 1, 1, 74, 74, 0xff8000));              // tete
    add(colorize(*balle_reg_sdw, 73, 73, 87, 87, 0x900000));            // hand
    add(colorize(*balle_reg_sdw, 72, 80, 76, 84, 0x900000));            // doigt
    add(colorize(*balle_reg_sdw, 14, 18, 61, 59, 0xf09050));            // face
    add(colorize(*balle_reg_sdw, 15, 26, 38, 50, 0xaaaaaa));            // eye1
    add(colorize(*balle_reg_sdw, 37, 26, 60, 50, 0xaaaaaa));            // eye2
    add(colorize(*coat_up, 14, 18, 61, 59, 0x900000));                  // bord
    add(colorize(*balle_reg_sdw, 29, 36, 34, 41, 0x000000));            // pup1
    add(colorize(*balle_reg_sdw, 40, 36, 45, 41, 0x000000));            // pup2
    shmil plinket = make_struct(*stique_sdw, 10, 20, 10, 30);
    plinket.x1 = 78.05;
    plinket.y1 = 71.95;
    plinket.x2 = plinket.x1 + 4.44;
    plinket.y2 = plinket.y1 + 3.84;
    add(plinket);
    for (int i = -3; i <= 3; i++) {
        float left = static_cast<float>(50 * i), right = static_cast<float>(50 * i + 50);
        add(make_struct(*snowsdw, left, right, 80, 130));
        add(make_struct(*snow, left, right, 130, 180));
    }
    return scene;
}

const Camera flight_cameras[3] = {
    {"wide", 120, 20, 1},
    {"closeup", 14, -12, 2.5f},
    {"zoomedout", 280, 110, 0.5f},
};

void draw_sky(uint32_t *buffer)
{
    // A row is one colour; wchar_t is a 32-bit word here, and the C
    // library's wmemset fills it with the widest stores the processor has.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t), "a wide character is a pixel word");
    for (int j = 0; j < 200; j++)
        std::wmemset(reinterpret_cast<wchar_t *>(buffer + j * 320),
                     static_cast<wchar_t>(j * 65536 + j * 256 + j / 2 + 155), 320);
}
