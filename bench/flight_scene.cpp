#include "flight_scene.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include <unistd.h>

#include "platform/format.h"

FlightScene data_scene(const std::string &directory)
{
    // The pictures are read from the working directory, as the demo does.
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(directory.c_str()) != 0)
        throw std::runtime_error("cannot enter " + directory + ": " + std::strerror(errno));
    FlightScene scene;
    scene.assets = std::make_unique<Assets>();
    build_assets(*scene.assets, Format(32, 0xff0000, 0xff00, 0xff, 0));
    if (chdir(previous) != 0)
        throw std::runtime_error("cannot go back to " + std::string(previous));

    Assets &a = *scene.assets;
    a.plinket.x1 = 78.05;
    a.plinket.y1 = 71.95;
    a.plinket.x2 = a.plinket.x1 + 4.44;
    a.plinket.y2 = a.plinket.y1 + 3.84;
    scene.records = {&a.corps, &a.tete, &a.hand, &a.doigt, &a.face, &a.eye1,
                     &a.eye2, &a.bord, &a.pup1, &a.pup2, &a.plinket};
    for (const shmil *tile = a.objptr3; tile; tile = tile->next)
        scene.records.push_back(tile);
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
