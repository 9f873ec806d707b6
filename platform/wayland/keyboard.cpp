/*
 * Follows the keyboard of one seat and notes that a key was pressed. Capability events from the
 * seat create and drop the keyboard object, whose listener sets `pressed`; nothing here clears it.
 * The listeners hold the address of the WaylandKeys, so it must outlive their dispatching.
 */
#include "wayland/keyboard.h"

#include <unistd.h>

#include <wayland-client.h>

namespace {

void on_capabilities(void *data, wl_seat *, uint32_t capabilities)
{
    static_cast<WaylandKeys *>(data)->capabilities(capabilities);
}

void on_seat_name(void *, wl_seat *, const char *) {}

const wl_seat_listener seat_listener = {on_capabilities, on_seat_name};

// Any key will do: the keymap is not needed to tell one, only closed.
void on_keymap(void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); }

// `keys` lists those already held: they started something else.
void on_enter(void *, wl_keyboard *, uint32_t, wl_surface *, wl_array *) {}

void on_leave(void *, wl_keyboard *, uint32_t, wl_surface *) {}

// Releases are passed over, so letting go of a key held before the focus came does not count.
void on_key(void *data, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        static_cast<WaylandKeys *>(data)->pressed = true;
}

void on_modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

void on_repeat_info(void *, wl_keyboard *, int32_t, int32_t) {}

const wl_keyboard_listener keyboard_listener = {on_keymap, on_enter,     on_leave,
                                                on_key,    on_modifiers, on_repeat_info};

} // namespace

WaylandKeys::WaylandKeys(wl_seat *seat) : seat(seat)
{
    if (seat)
        wl_seat_add_listener(seat, &seat_listener, this);
}

WaylandKeys::~WaylandKeys()
{
    if (keyboard)
        wl_keyboard_destroy(keyboard);
}

// The same capabilities may be told again: a keyboard already there is kept.
void WaylandKeys::capabilities(unsigned capabilities)
{
    bool has = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (has && !keyboard) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboard_listener, this);
    } else if (!has && keyboard) {
        // The release request, which tells the compositor too, exists from version 3 on.
        if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard);
        else
            wl_keyboard_destroy(keyboard);
        // Lets a keyboard that comes back be fetched anew.
        keyboard = nullptr;
    }
}
