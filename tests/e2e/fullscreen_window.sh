#!/bin/bash
# "fullscreen" and "scale auto" for any user, on a 1920×1080 screen: without
# a window manager, and under one (openbox) that is asked for full screen
# and publishes the work area. Full screen, the picture is fitted as in a
# resized window (5 × 320×200 = 1600×1000, centred) and the pointer is
# hidden over it; keys and the close request work as in the window.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool xwininfo xprop
need_xlib_python

pointer_x=100
# expect_pointer_hidden MODE: the pointer over the window shows nothing.
expect_pointer_hidden() {
    # A new place each time: xdotool waits forever to move where it is.
    pointer_x=$((pointer_x + 10))
    xdotool mousemove --sync "$pointer_x" 300
    xlib_tool cursor-blank >"$work/cursor" || fail "$1: the pointer shows over the window: $(cat "$work/cursor")"
}

fullscreen_checks() {
    local mode="$1" redirect="$2"
    start_run "$mode" fullscreen
    expect_geometry "$mode" 0 0 1920 1080
    xwininfo -id "$W" | grep -q "Override Redirect State: $redirect" || fail "$mode: override redirect is not $redirect"
    check_until "$W" "$work/rec/000001.png" 160 40 1600 1000 || fail "$mode: picture is not 1600×1000 at 160,40"
    expect_pointer_hidden "$mode"
    # No help by default: full screen, the program must have the keyboard itself.
    end_by_key "$mode" "${3:-none}"

    start_run "$mode, close request" fullscreen
    "$helpers/send_close" "$W" || fail "$mode: send_close failed"
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "$mode: exit status $status after a close request: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$mode: the run went on after the close request: $(cat "$work/out")"
}

start_xvfb 1920x1080x24

echo "-- no window manager"
# 85 % of 1920×1080 is 1632×918: 4 × 320×200 fits, 5 × does not.
start_run "scale auto" "scale auto"
expect_geometry "scale auto" 0 0 1280 800
check_until "$W" "$work/rec/000001.png" 0 0 1280 800 || fail "scale auto: not the frame in 4×4 blocks"
end_by_key "scale auto" focus

# A work area of 1200×900 (85 %: 1020×765) holds 3 × 320×200.
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1200, 900"
start_run "scale auto, work area" "scale auto"
expect_geometry "scale auto, work area" 0 0 960 600
end_by_key "scale auto, work area" focus
xprop -root -remove _NET_WORKAREA

# Nobody to ask for full screen: the window covers the screen by itself.
fullscreen_checks "fullscreen without a window manager" yes

command -v openbox >/dev/null || skip "openbox is not installed (the checks without a window manager passed)"
echo "-- openbox"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
# Started after the server it runs on, so stopped before it.
started $!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start: $(cat "$work/openbox.log")"

fullscreen_checks "fullscreen under openbox" no focus
start_run "fullscreen under openbox" fullscreen
xprop -id "$W" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "fullscreen under openbox: not in the fullscreen state"
end_by_key "fullscreen under openbox" focus

# openbox publishes the whole screen as the work area.
start_run "scale auto under openbox" "scale auto"
xwininfo -id "$W" | grep -q "Width: 1280$" || fail "scale auto under openbox: width is not 1280"
xwininfo -id "$W" | grep -q "Height: 800$" || fail "scale auto under openbox: height is not 800"
end_by_key "scale auto under openbox" focus
stop_server
echo PASS
