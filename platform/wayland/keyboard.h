#pragma once

struct wl_seat;
struct wl_keyboard;

// The keys of a seat's keyboard, however the seat changes: one that has
// none, or loses it, is no error. A key counts when it is pressed while the
// window has the keyboard's focus; keys already held as the focus arrives
// (the Enter that started the program) do not.
class WaylandKeys {
public:
    explicit WaylandKeys(wl_seat *seat); // null: no seat, no keys
    ~WaylandKeys();
    WaylandKeys(const WaylandKeys &) = delete;
    WaylandKeys &operator=(const WaylandKeys &) = delete;

    bool pressed = false; // a key was pressed since the window opened

    // The seat listener's hand.
    void capabilities(unsigned capabilities);

private:
    wl_seat *seat;
    wl_keyboard *keyboard = nullptr;
};
