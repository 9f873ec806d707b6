// Preloaded into the program (LD_PRELOAD) to make an X server's Present go
// silent part way through a run, as a server does for a window it stops
// refreshing: after DORBO3_PRESENT_STOPS_AFTER frames presented, neither
// frames nor questions about refreshes reach the server any more, so none
// is answered. Xvfb refreshes every window, seen or not, for good.
#include <dlfcn.h>

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>

namespace {

bool silent()
{
    static long presented = 0;
    static const char *after = std::getenv("DORBO3_PRESENT_STOPS_AFTER");
    return after && presented++ >= std::atol(after);
}

bool stopped = false;

} // namespace

extern "C" void XPresentPixmap(Display *display, Window window, Pixmap pixmap, uint32_t serial,
                               XserverRegion valid, XserverRegion update, int x_off, int y_off,
                               RRCrtc target_crtc, XSyncFence wait_fence, XSyncFence idle_fence, uint32_t options,
                               uint64_t target_msc, uint64_t divisor, uint64_t remainder,
                               XPresentNotify *notifies, int nnotifies)
{
    if (stopped || (stopped = silent()))
        return;
    using Real = void (*)(Display *, Window, Pixmap, uint32_t, XserverRegion, XserverRegion, int, int, RRCrtc,
                          XSyncFence, XSyncFence, uint32_t, uint64_t, uint64_t, uint64_t, XPresentNotify *, int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XPresentPixmap"));
    real(display, window, pixmap, serial, valid, update, x_off, y_off, target_crtc, wait_fence, idle_fence,
         options, target_msc, divisor, remainder, notifies, nnotifies);
}

extern "C" void XPresentNotifyMSC(Display *display, Window window, uint32_t serial, uint64_t target_msc,
                                  uint64_t divisor, uint64_t remainder)
{
    if (stopped)
        return;
    using Real = void (*)(Display *, Window, uint32_t, uint64_t, uint64_t, uint64_t);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XPresentNotifyMSC"));
    real(display, window, serial, target_msc, divisor, remainder);
}
