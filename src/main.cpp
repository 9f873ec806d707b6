#include "console.h"
#include "error.h"
#include "format.h"
#include "scenes.h"
#include "surface.h"

int main()
{
    try {
        Format format(32, 0xff0000, 0xff00, 0xff, 0);
        Console console;
        console.option("dga pedantic init");
        console.open("Plinket & Dorbo", 320, 200, format, 0);
        Surface surface(320, 200, format);

        flight(console, surface);
        rockfall(console, surface, format);
        finale(console, surface, format);

        while (!console.key()) {
        }
        return 0;
    } catch (const Error &error) {
        // Everything built so far is destroyed by now: the display is closed.
        error.report();
    }
}
