#!/bin/bash
# The native Wayland window among several outputs and seats, on the tests'
# own compositor (fake_compositor): "scale auto" sizes the window for the
# output it opens on, not for the first one listed, and a key on any seat
# ends the wait for one, not only on the first seat.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"

# --- A 1920 × 1200 output listed first, and an 800 × 600 one where the
# compositor puts the window: scale 2 (640 × 400 within 85 % of 800 × 600),
# not the 5 of the large one (1600 × 1000).
start_fake outputs --output 1920x1200@1 --second-output 800x600@1
rm -rf "$work/rec"
RUNNER="env -u DISPLAY" within=30 run_frames "display wayland;scale auto;record $work/rec" --frames 10
[ "$status" -eq 0 ] || fail "two outputs: $(cat "$work/out" "$work/err")"
[ ! -s "$work/err" ] || fail "two outputs: stderr: $(cat "$work/err")"
wait_pid "$compositor_pid" 10
last="$(tail -n 1 "$fake/commits.txt")"
[ "$last" = "buffer 640x400 xrgb8888 scale 1 destination none" ] ||
    fail "two outputs: the window on the 800x600 output ended as $last: $(cat "$fake/commits.txt")"
grep -q "buffer 1600x1000" "$fake/commits.txt" &&
    fail "two outputs: a buffer sized for the output the window is not on: $(cat "$fake/commits.txt")"
"$helpers/find_picture" --black-around --opaque "$fake/last.png" 2 "$work/rec/000010.png" \
    "$work/rec/000009.png" >/dev/null 2>"$work/find" ||
    fail "two outputs: the last buffer is not a last frame at 2×: $(cat "$work/find")"

# The other way round, the window put on the large output: chosen before
# the window is on either (a size that suits both), then again for it.
start_fake outputs-large --output 800x600@1 --second-output 1920x1200@1
RUNNER="env -u DISPLAY" within=30 run_frames "display wayland;scale auto" --frames 10
[ "$status" -eq 0 ] || fail "the large output second: $(cat "$work/out" "$work/err")"
wait_pid "$compositor_pid" 10
last="$(tail -n 1 "$fake/commits.txt")"
[ "$last" = "buffer 1600x1000 xrgb8888 scale 1 destination none" ] ||
    fail "the large output second: the window ended as $last: $(cat "$fake/commits.txt")"

# --- Two seats, the key pressed on the second one's keyboard: it ends the
# wait after the last frame.
start_fake seats --two-seats
rm -rf "$work/rec"
RUNNER="env -u DISPLAY" start_frames "display wayland;record $work/rec" --frames 5 --wait
wait_for_file "$work/rec/000005.png" || fail "two seats: no fifth frame: $(cat "$work/err")"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "two seats: the run ended without a key: $(cat "$work/out" "$work/err")"
kill -USR1 "$compositor_pid"
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "two seats: exit status $status: $(cat "$work/err")"
grep -q "ended by key after 5 frames" "$work/out" ||
    fail "two seats: the second seat's key did not end the wait: $(cat "$work/out")"
grep -q "key pressed" "$fake/out" || fail "two seats: the compositor pressed no key: $(cat "$fake/out")"
echo PASS
