// Preloaded into the program (LD_PRELOAD) to make an X server look as if it
// had no Present extension, as servers built without it do: Xvfb keeps
// Present however it is started, so the window's way without it could not
// be tried there otherwise.
#include <X11/Xlib.h>

extern "C" Bool XPresentQueryExtension(Display *, int *, int *, int *) { return False; }
