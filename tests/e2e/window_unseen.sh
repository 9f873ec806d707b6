#!/bin/bash
# A window manager that never shows the window (it puts it on another
# desktop, starts it iconified, or is itself stopped): the run does not wait
# for the map longer than a moment, plays unseen, records its frames and ends
# on its key; shown later, the window has the last frame.
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_xlib_python
: "${DORBO3:?}"

start_xvfb 1024x768x24
# Not through xlib_tool(): its PID must be the stand-in's own, to stop it.
"$xlib_python" "$(dirname "$0")/xlib_tool.py" hold-maps >"$work/wm" 2>&1 &
wm=$!
for _ in $(seq 50); do
    grep -q '^ready$' "$work/wm" && break
    sleep 0.1
done
grep -q '^ready$' "$work/wm" || fail "the window manager stand-in did not start: $(cat "$work/wm")"

echo "-- key 20: the frames come and the run ends, no map"
rm -rf "$work/rec"
status=0
PTC_OPTIONS="key 20;record $work/rec" timeout 20 "$helpers/present_frames" >"$work/out" 2>"$work/err" ||
    status=$?
[ "$status" -eq 0 ] || fail "unmapped window: exit status $status: $(cat "$work/err")"
grep -q "^ended by key after 20 frames$" "$work/out" || fail "unmapped window: $(cat "$work/out")"
[ "$(ls "$work/rec" | wc -l)" -eq 20 ] || fail "unmapped window: $(ls "$work/rec" | wc -l) frames recorded"
grep -q '^held ' "$work/wm" || fail "the window manager stand-in saw no map request"
[ ! -s "$work/err" ] || fail "unmapped window: stderr: $(cat "$work/err")"

echo "-- the whole demo, unseen, with key 10"
data="${DORBO3_SOURCE_DIR:?}/data"
if [ -f "$data/cam.cor" ]; then
    rm -rf "$work/rec"
    status=0
    (cd "$data" && PTC_OPTIONS="key 10;record $work/rec" timeout 120 "$DORBO3") >"$work/out" 2>"$work/err" ||
        status=$?
    [ "$status" -eq 0 ] || fail "demo in an unmapped window: exit status $status: $(cat "$work/err")"
    [ -e "$work/rec/000100.png" ] || fail "demo in an unmapped window: only $(ls "$work/rec" | wc -l) frames"
fi

echo "-- shown after the run: the last frame"
rm -rf "$work/rec"
PTC_OPTIONS="record $work/rec" "$helpers/present_frames" --frames 5 --wait >"$work/out" 2>"$work/err" &
pid=$!
wait_for_file "$work/rec/000005.png" || fail "no frames in the unmapped window: $(cat "$work/err")"
W="$(xdotool search --name '^Plinket & Dorbo$' | head -n 1)"
[ -n "$W" ] || fail "no window at all"
kill "$wm"
wait "$wm" 2>/dev/null
xdotool windowmap --sync "$W"
check_until "$W" "$work/rec/000005.png" || fail "the window shown late lacks the last frame"
xdotool windowfocus --sync "$W" key a
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "late-shown window: exit status $status"
echo PASS
