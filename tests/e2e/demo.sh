#!/bin/bash
# The whole demo with its own data in a window under Xvfb: a key during the
# flight ends it after the current keyframe, the rock and the splashes still
# play and the program ends right after the last splash; with no key it
# waits; a close request ends it at once.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_data
keyframes=$(grep -c '^ *0 ' "$data/cam.cor")

frames() { ls "$1" 2>/dev/null | wc -l; }

start_xvfb 640x480x24

# A key during the second keyframe. The frames are paced so that the key
# lands well before the flight ends.
rm -rf "$work/rec"
start_demo "record $work/rec;fps 150"
W="$(find_window)" || fail "no window"
wait_for_file "$work/rec/000150.png" || fail "the flight did not reach its second keyframe"
xdotool windowfocus --sync "$W" key space
wait_pid "$pid" 60
[ "$status" -eq 0 ] || fail "exit status $status after a key: $(cat "$work/err")"
n=$(frames "$work/rec")
# Whole keyframes of 100 frames, then 45 rock frames and three splashes.
[ $((n % 100)) -eq 48 ] || fail "$n frames: not whole keyframes, the rock and the splashes"
[ "$n" -ge 248 ] && [ "$n" -lt $((keyframes * 100 + 48)) ] ||
    fail "$n frames: the key did not end the flight after the keyframe it came in"

# No key at all: the whole path plays, then the program waits for one.
rm -rf "$work/rec"
start_demo "record $work/rec"
W="$(find_window)" || fail "no window for the full run"
last=$(printf '%s/%06d.png' "$work/rec" $((keyframes * 100 + 48)))
for _ in $(seq 600); do
    [ -e "$last" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -e "$last" ] || fail "the last splash was never presented"
kill -0 "$pid" 2>/dev/null || fail "the program did not wait for a key after the last splash"
xdotool windowfocus --sync "$W" key space
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "exit status $status after the final key: $(cat "$work/err")"
[ "$(frames "$work/rec")" -eq $((keyframes * 100 + 48)) ] || fail "frames after the final wait"

# A close request during the flight ends the program at once with status 0.
rm -rf "$work/rec"
start_demo "record $work/rec;fps 150"
W="$(find_window)" || fail "no window for the close request"
wait_for_file "$work/rec/000050.png" || fail "no flight frames before the close request"
"$helpers/send_close" "$W" || fail "send_close failed"
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "exit status $status after a close request: $(cat "$work/err")"
[ "$(frames "$work/rec")" -lt 100 ] || fail "the flight went on after the close request"

stop_server
echo PASS
