#!/bin/bash
# On a Wayland desktop the program runs through Xwayland. Here: weston's
# headless backend with Xwayland, a 1024×768 output. A window ended by a
# key, and a "fullscreen" run that weston's window manager puts in full
# screen (3 × 320×200 = 960×600, centred). The headless compositor has no
# keyboard, so nothing can hold the focus: the key is sent to the window.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need xdotool xwininfo xprop weston Xwayland

start_weston "dorbo3-$$" --xwayland --width=1024 --height=768
# The program goes to Xwayland, as an X11 client.
unset WAYLAND_DISPLAY

start_run "window" "" 30
xwininfo -id "$W" | grep -q "Width: 320$" || fail "window: width is not 320"
xwininfo -id "$W" | grep -q "Height: 200$" || fail "window: height is not 200"
check_until "$W" "$work/rec/000001.png" || fail "window: the window differs from the frame"
end_by_key "window" window

start_run "fullscreen" "fullscreen" 30
for _ in $(seq 50); do
    xwininfo -id "$W" | grep -q "Width: 1024$" && xwininfo -id "$W" | grep -q "Height: 768$" && break
    sleep 0.1
done
xwininfo -id "$W" | grep -q "Width: 1024$" || fail "fullscreen: width is not 1024"
xwininfo -id "$W" | grep -q "Height: 768$" || fail "fullscreen: height is not 768"
xprop -id "$W" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "fullscreen: not in the fullscreen state"
check_until "$W" "$work/rec/000001.png" 32 84 960 600 || fail "fullscreen: picture is not 960×600 at 32,84"
end_by_key "fullscreen" window
echo PASS
