#!/bin/bash
# A window manager that never shows the window (it puts it on another
# desktop, starts it iconified, or is itself stopped): the run does not wait
# for the map longer than a moment, plays unseen, records its frames and ends
# on its key; shown later, the window has the last frame.
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_xlib_python

start_xvfb 1024x768x24
start_xlib_tool "$work/wm" hold-maps
wm=$tool_pid
for _ in $(seq 50); do
    grep -q '^ready$' "$work/wm" && break
    sleep 0.1
done
grep -q '^ready$' "$work/wm" || fail "the window manager stand-in did not start: $(cat "$work/wm")"

echo "-- key 20: the frames come and the run ends, no map"
rm -rf "$work/rec"
within=20 run_frames "key 20;record $work/rec"
[ "$status" -eq 0 ] || fail "unmapped window: exit status $status: $(cat "$work/err")"
grep -q "^ended by key after 20 frames$" "$work/out" || fail "unmapped window: $(cat "$work/out")"
[ "$(ls "$work/rec" | wc -l)" -eq 20 ] || fail "unmapped window: $(ls "$work/rec" | wc -l) frames recorded"
grep -q '^held ' "$work/wm" || fail "the window manager stand-in saw no map request"
[ ! -s "$work/err" ] || fail "unmapped window: stderr: $(cat "$work/err")"

echo "-- the whole demo, unseen, with key 10"
if [ -f "$data/cam.cor" ]; then
    rm -rf "$work/rec"
    run_demo "key 10;record $work/rec"
    [ "$status" -eq 0 ] || fail "demo in an unmapped window: exit status $status: $(cat "$work/err")"
    [ -e "$work/rec/000100.png" ] || fail "demo in an unmapped window: only $(ls "$work/rec" | wc -l) frames"
fi

echo "-- shown after the run: the last frame"
rm -rf "$work/rec"
start_frames "record $work/rec" --frames 5 --wait
wait_for_file "$work/rec/000005.png" || fail "no frames in the unmapped window: $(cat "$work/err")"
W="$(xdotool search --name '^Plinket & Dorbo$' | head -n 1)"
[ -n "$W" ] || fail "no window at all"
stop "$wm"
xdotool windowmap --sync "$W"
check_until "$W" "$work/rec/000005.png" || fail "the window shown late lacks the last frame"
xdotool windowfocus --sync "$W" key a
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "late-shown window: exit status $status"
echo PASS
