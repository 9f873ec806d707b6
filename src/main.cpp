#include <memory>
#include <new>
#include <optional>

#include "assets.h"
#include "campath.h"
#include "scenes.h"

#include "platform/console.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/surface.h"

int main()
{
    try {
        Format format = rgb32();
        Console console;
        console.option("dga pedantic init");
        console.open("Plinket & Dorbo", 320, 200, format, 0);
        Surface surface(320, 200, format);

        // The eleven records hold a picture each: too much for the stack.
        // Not cleared first: the builders write every field of every record.
        std::unique_ptr<Assets> assets(new Assets);
        build_assets(*assets, format);
        // Held so that an error later on still releases it.
        std::unique_ptr<mov, void (*)(movptr)> camera(readcam("cam.cor"), freecam);

        flight(console, surface, *assets, camera.get());
        std::optional<Surface> rocher, screen, sang;
        rockfall(console, surface, rocher, screen, format);
        finale(console, surface, sang, format);

        while (!console.key()) {
        }

        freecam(camera.release());
        freetiles(assets->objptr3);
        return 0; // sang, screen, rocher, the image surfaces, surface, console, format
    } catch (const Error &error) {
        // Everything built so far is destroyed by now: the display is closed.
        error.report();
    } catch (const std::bad_alloc &) {
        Error("out of memory").report();
    }
}
