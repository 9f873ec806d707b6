/*
 * Forwards the program's calls to the JavaScript object Module.page; the two waits suspend the C++
 * caller until a promise resolves. Opening, key checks and frame waits cope without that object,
 * but showing, closing and the key wait do not, so they need a successful open first.
 */
#include "web/page_calls.h"

#include <emscripten.h>

namespace {

bool frame_awaited = false;

} // namespace

// clang-format off
EM_JS(int, page_open_js, (const char *title, int width, int height), {
    if (!Module.page)
        return 0;
    return Module.page.open(UTF8ToString(title), width, height) ? 1 : 0;
});

EM_JS(void, page_close_js, (), { Module.page.close(); });

// The page gets a view of the program's memory, not a copy: 2 × 3 pixels span 24 bytes. Pixels
// needed after the call must be copied.
EM_JS(void, page_show_js, (const uint8_t *rgba, int width, int height, double frame), {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, frame);
});

EM_JS(int, page_key_pressed_js, (), { return Module.page && Module.page.keyPressed() ? 1 : 0; });

EM_ASYNC_JS(void, page_wait_for_key_js, (), { await Module.page.keyComing(); });

// Without a page a timer still yields to the browser, a negative time counting as 0.
EM_ASYNC_JS(void, page_wait_for_frame_js, (double milliseconds), {
    if (Module.page)
        await Module.page.frameAfter(milliseconds);
    else
        await new Promise(resolve => setTimeout(resolve, Math.max(0, milliseconds)));
});
// clang-format on

bool page_open(const char *title, int width, int height) { return page_open_js(title, width, height) != 0; }

void page_show(const uint8_t *rgba, int width, int height, long frame)
{
    page_show_js(rgba, width, height, static_cast<double>(frame));
}

void page_close() { page_close_js(); }

bool page_key_pressed() { return page_key_pressed_js() != 0; }

void page_wait_for_key() { page_wait_for_key_js(); }

void page_wait_for_frame(double milliseconds)
{
    page_wait_for_frame_js(milliseconds);
    frame_awaited = true;
}

bool page_frame_awaited_since_last_asked()
{
    // Asking clears the flag, so several waits before one question count once.
    bool awaited = frame_awaited;
    frame_awaited = false;
    return awaited;
}
