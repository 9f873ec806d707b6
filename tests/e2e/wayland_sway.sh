#!/bin/bash
# The native Wayland window under sway's headless backend (run as nobody,
# without Xwayland, DISPLAY unset for the program): a real key press from a
# virtual keyboard, a close request (during the frames, and not acted on in
# the final wait), a window hidden on another workspace
# mid-run, and an output scale changed under a window in its final wait.
# sway's seat has no keyboard until wtype makes one, so every run up to the
# key is one on a seat without a keyboard.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need sway swaymsg wtype grim setpriv

# Floating: the window keeps the size it asks for instead of a tile's.
start_sway dorbo3-sway 'for_window [app_id="^dorbo3$"] floating enable'

# --- A key press ends the final wait.
start_wayland_run "key" "display wayland" --frames 30 --wait
# The delay lets the window bind the keyboard wtype's appears as.
wtype -s 500 -k space
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "key: exit status $status: $(cat "$work/err")"
grep -q "ended by key after 30 frames" "$work/out" || fail "key: the key did not end the wait: $(cat "$work/out")"

# --- A close request (what the window manager's close sends) ends the run
# with status 0 while frames are presented. In the wait for a key after the
# last frame, as in an X11 window, it is not acted on: the key still ends it.
start_wayland_run "close in the run" "display wayland"
swaymsg '[app_id="^dorbo3$"] kill' >/dev/null || fail "close in the run: swaymsg found no window"
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "close in the run: exit status $status: $(cat "$work/err")"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "close in the run: it printed $(cat "$work/out" "$work/err")"

start_wayland_run "close in the final wait" "display wayland" --frames 10 --wait
sleep 0.5
swaymsg '[app_id="^dorbo3$"] kill' >/dev/null || fail "close in the final wait: swaymsg found no window"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "close in the final wait: the run ended: $(cat "$work/out" "$work/err")"
wtype -s 500 -k space
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "close in the final wait: exit status $status: $(cat "$work/err")"
grep -q "ended by key after 10 frames" "$work/out" || fail "close in the final wait: $(cat "$work/out")"

# --- Hidden mid-run on another workspace, where sway sends no frame
# callbacks: a paced run of 90 frames at 30 a second still ends, long
# before the generous limit.
start_wayland_run "hidden" "display wayland;fps 30" --frames 90
swaymsg workspace 2 >/dev/null
wait_pid "$pid" 30
[ "$status" -eq 0 ] || fail "hidden: exit status $status: $(cat "$work/err")"
grep -q "ended by frame limit after 90 frames" "$work/out" || fail "hidden: $(cat "$work/out")"
swaymsg workspace 1 >/dev/null

# --- The output's scale changed to 2 under a window waiting for a key: the
# picture is redrawn at the new scale, each pixel an exact 2×2 block.
start_wayland_run "rescaled" "display wayland" --frames 5 --wait
find_until 1 "$work/rec/000005.png" >/dev/null || fail "rescaled: the frame is not shown at 1×"
swaymsg output HEADLESS-1 scale 2 >/dev/null
# sway leaves a floating window where it was, now partly off the smaller output.
swaymsg '[app_id="^dorbo3$"] move position center' >/dev/null
find_until 2 "$work/rec/000005.png" >/dev/null || fail "rescaled: the frame is not redrawn in exact 2×2 blocks"
stop "$pid"
echo PASS
