#!/bin/bash
# Full screen as root on a real Xorg server with the dummy video driver:
# the mode switch, the picture centred on black, and the original mode back
# after every way out. Skips where such a server cannot run here.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need xdotool Xorg

conf="$(dirname "$0")/xorg-dummy.conf"
[ "$(id -u)" -eq 0 ] || skip "full screen needs root, and so does Xorg"
ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1 || skip "xserver-xorg-video-dummy is not installed"

probe="$helpers/vidmode_probe"
frames="$helpers/fullscreen_frames"

start_xorg "$conf" || skip "Xorg with the dummy driver cannot start on this machine"

original="$("$probe" mode)"
[ "$original" = 1024x768 ] || fail "the server starts in $original, expected 1024x768"

# start WIDTH HEIGHT [ARGS...]: runs the test program in the background as $pid,
# with SIGINT acted on as in a terminal (a background job would ignore it).
start() {
    env --default-signal=INT,QUIT "$frames" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    started "$pid"
}

expect_mode_back() {
    "$probe" wait "$original" 5 || fail "$1: the original mode did not come back"
}

echo "-- exact size: 320x200 mode, picture at the top-left corner, a key ends it"
start 320 200
"$probe" wait 320x200 10 || fail "no switch to 320x200"
sleep 0.5
[ "$("$probe" pixel 0 0)" = 0x00ff00 ] || fail "picture's corner is $("$probe" pixel 0 0)"
[ "$("$probe" pixel 160 100)" = 0xff8040 ] || fail "picture's middle is $("$probe" pixel 160 100)"
end_by_key "key" none
expect_mode_back "key"

# Among the server's modes (1024x768 ... 640x480, 640x400, 640x360, 640x350,
# 320x240, 320x200) the smallest that holds 330x210 is 640x350.
echo "-- nearest larger mode: 330x210 in 640x350, centred on black"
start 330 210
"$probe" wait 640x350 10 || fail "no switch to 640x350"
sleep 0.5
# The picture spans (155, 70) to (484, 279).
for point in "155 70 0x00ff00" "484 279 0x00ff00" "156 71 0xff8040" "320 175 0xff8040" \
             "154 70 0x000000" "155 69 0x000000" "485 279 0x000000" "484 280 0x000000" \
             "0 0 0x000000" "639 349 0x000000"; do
    # shellcheck disable=SC2086 # its words are the numbers
    set -- $point
    got="$("$probe" pixel "$1" "$2")"
    [ "$got" = "$3" ] || fail "pixel ($1, $2) is $got, expected $3"
done
echo "-- ... a close request ends it with status 0"
window="$(timeout 10 xdotool search --name '^Plinket & Dorbo$' | head -n 1)"
[ -n "$window" ] || fail "no full-screen window to close"
"$helpers/send_close" "$window"
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "a close request ended the run with status $status"
expect_mode_back "close"

for sig in TERM INT HUP KILL; do
    echo "-- SIG$sig in the middle of the run"
    start 320 200
    "$probe" wait 320x200 10 || fail "no switch to 320x200"
    kill -"$sig" "$pid"
    wait_pid "$pid" 10
    expect_mode_back "SIG$sig"
done

echo "-- SIGKILL to the run's whole process group"
setsid "$frames" 320 200 >"$work/out" 2>"$work/err" &
pid=$!
started "$pid"
"$probe" wait 320x200 10 || fail "no switch to 320x200 (own group)"
group="$(awk '{print $5}' "/proc/$pid/stat")"
[ "$group" = "$pid" ] || fail "the run does not lead a process group of its own ($group)"
kill -KILL -- "-$group"
wait_pid "$pid" 10
expect_mode_back "SIGKILL to the group"

echo "-- timeout -s KILL, which kills the run and its group"
timeout -s KILL 2 "$frames" 320 200 >"$work/out" 2>"$work/err" &
pid=$!
started "$pid"
"$probe" wait 320x200 10 || fail "no switch to 320x200 (timeout)"
wait_pid "$pid" 10
[ "$status" -eq 137 ] || fail "timeout -s KILL: status $status"
expect_mode_back "timeout -s KILL"

echo "-- a second run while the first holds the switched mode: refused in one line"
start 320 200
first=$pid
"$probe" wait 320x200 10 || fail "no switch to 320x200 (first run)"
status=0
timeout 20 "$frames" 320 200 >"$work/out2" 2>"$work/err2" || status=$?
[ "$status" -eq 1 ] || fail "second run: exit status $status"
[ "$(cat "$work/err2")" = "error: the video mode of display $DISPLAY is switched by another full-screen run; start this one when that one ends" ] ||
    fail "second run: stderr: $(cat "$work/err2")"
[ "$("$probe" mode)" = 320x200 ] || fail "the second run changed the first one's mode"
kill -0 "$first" || fail "the first run did not survive the second"
xdotool key a
wait_pid "$first" 10
[ "$status" -eq 0 ] || fail "the first run ended with status $status"
expect_mode_back "two runs"

echo "-- ... and one started as the first is killed: never left switched"
start 320 200
"$probe" wait 320x200 10 || fail "no switch to 320x200 (killed first run)"
kill -KILL "$pid"
"$frames" 320 200 >"$work/out2" 2>"$work/err2" &
second=$!
started "$second"
# Refused while the watcher still holds the mode, or on once it is back.
for _ in $(seq 100); do
    kill -0 "$second" 2>/dev/null || break
    [ "$("$probe" mode)" = 320x200 ] && [ -n "$(xdotool search --name '^Plinket & Dorbo$')" ] && break
    sleep 0.1
done
if kill -0 "$second" 2>/dev/null; then
    sleep 0.5
    xdotool key a
fi
wait_pid "$second" 10
[ "$status" -le 1 ] || fail "the run after a killed one: status $status: $(cat "$work/err2")"
expect_mode_back "a run started as the first was killed"

# The sanitizers' own checks need descriptors (a pipe to probe memory), so
# a sanitized build cannot run with none to spare.
if sanitized "$frames"; then
    echo "-- (no descriptor left for a watcher: not with a sanitized build)"
else
    echo "-- no descriptor left for a watcher: no switch, a window"
    # One descriptor left: the connection takes it, and the watcher's socket pair cannot be made.
    "$frames" 320 200 --spare-descriptors 1 >"$work/out" 2>"$work/err" &
    pid=$!
    started "$pid"
    window="$(find_window)" || fail "no window without a watcher: $(cat "$work/err")"
    [ "$("$probe" mode)" = "$original" ] || fail "the mode was switched without a watcher"
    xdotool windowfocus --sync "$window" key a
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "the unwatched window ended with status $status: $(cat "$work/err")"
fi

echo "-- an error in the middle of the run"
start 320 200 --error-after 30
wait_pid "$pid" 20
[ "$status" -eq 1 ] || fail "the error ended the run with status $status"
grep -q "^error: test failure in the middle of the run$" "$work/err" || fail "no error message: $(cat "$work/err")"
expect_mode_back "error"

echo "-- std::terminate in the middle of the run"
start 320 200 --terminate-after 30
wait_pid "$pid" 20
[ "$status" -ne 0 ] || fail "std::terminate ended the run with status 0"
expect_mode_back "std::terminate"

echo "-- no mode of exactly that size without \"dga pedantic init\": a window"
start 330 210 --exact
window="$(find_window)"
[ -n "$window" ] || fail "no window"
[ "$("$probe" mode)" = "$original" ] || fail "the mode changed for a window"
geometry="$(xdotool getwindowgeometry "$window" | grep Geometry)"
[[ "$geometry" == *330x210* ]] || fail "window geometry: $geometry"
W="$window" end_by_key "window"

if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    echo "-- not root: a window"
    chmod 0755 "$work"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work" "$frames" 320 200 \
        >"$work/out" 2>"$work/err" &
    pid=$!
    started "$pid"
    window="$(find_window)"
    [ -n "$window" ] || fail "no window for a user without root rights: $(cat "$work/err")"
    [ "$("$probe" mode)" = "$original" ] || fail "the mode changed without root rights"
    W="$window" end_by_key "window"
fi

echo "-- a server without the extensions (Xvfb): a window, even as root"
start_xvfb 1024x768x24
start 320 200
window="$(find_window)"
[ -n "$window" ] || fail "no window on Xvfb"
[[ "$(xdotool getwindowgeometry "$window" | grep Geometry)" == *320x200* ]] || fail "window size on Xvfb"
W="$window" end_by_key "window"

echo "full screen: all checks passed"
