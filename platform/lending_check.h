#pragma once

#include <cassert>

#include "output.h"

// The handover's rules of output.h, kept in debug builds by either side
// where it relies on them: an output checks what the console hands back,
// the console what it does itself. A broken rule stops the program there,
// with the rule in the assertion's text. In a release build it is nothing,
// and costs nothing per frame.
class LendingCheck {
public:
#ifdef NDEBUG
    Frame lent(const Frame &frame) { return frame; }
    void presented(const Frame &) {}
#else
    // acquire() lends `frame`, which it returns: none was out.
    Frame lent(const Frame &frame)
    {
        assert(!out && "a frame lent while another is out: acquire() twice with no present() between");
        out = true;
        buffer = frame.buffer;
        pixels = frame.pixels;
        return frame;
    }
    // present() was handed `frame`: the one out, which now is not.
    void presented(const Frame &frame)
    {
        assert(out && "a frame presented that was not lent: present() with no acquire() since the last");
        assert(frame.buffer == buffer && frame.pixels == pixels &&
               "a frame presented that is not the one lent: another buffer handed back");
        out = false;
    }

private:
    bool out = false;
    int buffer = -1;
    const void *pixels = nullptr;
#endif
};
