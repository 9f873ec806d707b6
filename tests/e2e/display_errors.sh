#!/bin/bash
# How the program ends when there is no usable display: no X server at all,
# and a server that goes away mid-run. (Xvfb offers a TrueColor visual at
# every depth, so a screen with none to show pictures with is the unit
# test's, visual_test.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need_data

# No display and no headless option: the console's own message, status 1.
status=0
data="$work" demo "" env -u DISPLAY >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a display"
[ "$(cat "$work/err")" = "error: Cannot open X display" ] || fail "stderr without a display: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "stdout without a display: $(cat "$work/out")"

# Headless needs no X server at all.
status=0
demo "headless;record $work/rec" env -u DISPLAY timeout 300 >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "headless run: exit status $status: $(cat "$work/err")"

need Xvfb xdotool

# The server dies while frames are presented, and while the program waits
# for a key: a one-line message and a failure status, never a hang.
for arguments in "" "--frames 3 --wait"; do
    start_xvfb 640x480x24
    # shellcheck disable=SC2086
    start_frames "" $arguments
    find_window >/dev/null || fail "no window ($arguments)"
    sleep 0.3
    stop_server
    wait_pid "$pid" 10
    [ "$status" -ne 0 ] || fail "exit status 0 after the server went away ($arguments)"
    [ "$(cat "$work/err")" = "error: lost the connection to the X display" ] ||
        fail "message after the server went away ($arguments): $(cat "$work/err")"
done
echo PASS
