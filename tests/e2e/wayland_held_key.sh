#!/bin/bash
# A key already held when the native Wayland window gains the keyboard's
# focus (the Enter that started the program from a terminal) is not a key
# for the run: its release does not end it; a fresh press does. The tests'
# own compositor gives the focus with Enter held as the window shows its
# first buffer, releases it at once, and presses a key on SIGUSR1.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"

start_fake held --held-key
rm -rf "$work/rec"
RUNNER="env -u DISPLAY" start_frames "display wayland;fps 30;record $work/rec"
for _ in $(seq 100); do
    grep -q "held key released" "$fake/out" && break
    sleep 0.1
done
grep -q "held key released" "$fake/out" || fail "held key: the compositor gave no focus: $(cat "$fake/out")"
# The window reads what the compositor sent after each frame it presents: two
# more frames after the release was sent, and it has read it.
frames=("$work"/rec/*.png)
next="$work/rec/$(printf '%06d' $((${#frames[@]} + 2))).png"
for _ in $(seq 100); do
    [ -e "$next" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null ||
    fail "held key: the run ended before a fresh key (the held key's release counted?): $(cat "$work/out" "$work/err")"
[ -e "$next" ] || fail "held key: no frames after the focus came: $(cat "$work/err")"
kill -USR1 "$compositor_pid"
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "held key: exit status $status after a fresh key: $(cat "$work/err")"
grep -q "ended by key" "$work/out" || fail "held key: the fresh key did not end the run: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "held key: stderr: $(cat "$work/err")"
echo PASS
