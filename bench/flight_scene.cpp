/*
 * Loads the assets from inside the picture directory, restores the working directory, then moves
 * the fly before gathering the records to draw.
 */
#include "flight_scene.h"

#include <cerrno>
#include <cstring>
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
    // On the heap, the assets keep their address when the scene is moved out to the caller.
    scene.assets = std::make_unique<Assets>();
    build_assets(*scene.assets, rgb32());
    if (chdir(previous) != 0)
        throw std::runtime_error("cannot go back to " + std::string(previous));

    move_fly(scene.assets->plinket, 99);
    scene.records = flight_records(*scene.assets);
    return scene;
}

const Camera flight_cameras[3] = {
    {"wide", 120, 20, 1},
    {"closeup", 14, -12, 2.5f},
    {"zoomedout", 280, 110, 0.5f},
};
