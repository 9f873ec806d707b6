#pragma once

#include <cstdint>

// What the C++ side asks of the page (page/page.js, through Module.page),
// and what the page's frame waits tell the output. Only the web build has
// these (web.cmake).

// Makes the canvas for a picture of width × height and titles the page;
// false when the page cannot have one (no document, no 2D context).
bool page_open(const char *title, int width, int height);
// The canvas goes, as a window closes: the run is over.
void page_close();
// Shows an RGBA picture of width × height (4 bytes a pixel, rows without
// gaps) as the run's frame number `frame` (1 for the first).
void page_show(const uint8_t *rgba, int width, int height, long frame);
// Whether a key, a click or a tap has come since the page opened.
bool page_key_pressed();
// Returns once a key, a click or a tap has come; costs nothing meanwhile.
void page_wait_for_key();
// Returns at the first animation frame due `milliseconds` from now or
// later, without running anything in between (under node, where there is
// no page, after a timer). A hidden page has no animation frames: the run
// waits there until it is shown again.
void page_wait_for_frame(double milliseconds);

// Whether page_wait_for_frame() returned since the last call: a frame
// presented without one would never let the browser paint.
bool page_frame_awaited_since_last_asked();
