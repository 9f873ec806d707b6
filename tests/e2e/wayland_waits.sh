#!/bin/bash
# No wait for the compositor is for ever. On the tests' own compositor:
#  - one that accepts the connection and then says nothing, sends bytes
#    that are no Wayland message, never finishes listing its globals, or
#    never configures the window: after a few seconds one line naming what
#    was waited for, status 1; with "display auto" and DISPLAY set the run
#    plays on X11 instead (Xvfb), nothing having been shown;
#  - SIGINT, SIGTERM and SIGHUP in those waits end the run at once, 128 + N;
#  - one that never gives a buffer back once the window is shown: the demo
#    still plays to its end on time (frames it cannot show are not shown),
#    the final key still ends a run, and so does a close request, with 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need Xvfb

# run_on NAME OPTIONS [present_frames ARGS...]: present_frames on the
# compositor started last, recording into $work/rec, in the background as
# $pid, DISPLAY as it is.
run_on() {
    local options="$2"
    shift 2
    rm -rf "$work/rec"
    RUNNER="env --default-signal=INT" start_frames "$options;record $work/rec" "$@"
}

# --- Bounded opens: the one line names what the window waited for.
cases=0
while IFS='|' read -r name fake_args waited; do
    cases=$((cases + 1))
    # shellcheck disable=SC2086 # the compositor's arguments, split
    start_fake "bound$cases" $fake_args
    run_on "$name" "display wayland" --frames 5
    wait_pid "$pid" 15
    [ "$status" -eq 1 ] || fail "$name: status $status, not 1: $(cat "$work/err")"
    expected="error: Cannot open Wayland display: the Wayland compositor did not $waited within 5 seconds"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$name: stderr is not the one line: $(cat "$work/err")"
    [ ! -e "$work/rec/000001.png" ] || fail "$name: frames were played"
    stop_compositor
done <<'CASES'
says nothing|--answer silence|list its globals
sends garbage|--answer garbage|list its globals
never finishes the registry|--answer globals-only|list its globals
never configures|--no-configure|configure the window
CASES

# --- The same compositors in a session with X: the run plays on X11.
start_xvfb 640x480x24
for fake_args in "--answer silence" "--answer garbage" "--answer globals-only" "--no-configure"; do
    cases=$((cases + 1))
    # shellcheck disable=SC2086
    start_fake "fallback$cases" $fake_args
    run_on "fallback $fake_args" "display auto" --frames 5
    wait_pid "$pid" 30
    [ "$status" -eq 0 ] || fail "$fake_args with DISPLAY set: status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$fake_args with DISPLAY set: stderr: $(cat "$work/err")"
    grep -q "ended by frame limit after 5 frames" "$work/out" ||
        fail "$fake_args with DISPLAY set: not played to its end: $(cat "$work/out")"
    stop_compositor
done
stop_server

# --- A signal in those waits: at once, 128 + N, nothing printed.
for sig in INT TERM HUP; do
    for fake_args in "--answer silence" "--no-configure"; do
        cases=$((cases + 1))
        # shellcheck disable=SC2086
        start_fake "signal$cases" $fake_args
        run_on "SIG$sig" "display wayland" --frames 5
        sleep 1
        kill -0 "$pid" 2>/dev/null || fail "SIG$sig, $fake_args: the run ended before the signal: $(cat "$work/err")"
        kill -"$sig" "$pid"
        wait_pid "$pid" 2
        [ "$status" -eq $((128 + $(kill -l "$sig"))) ] ||
            fail "SIG$sig in the wait of $fake_args: status $status: $(cat "$work/err")"
        [ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "SIG$sig, $fake_args: printed $(cat "$work/out" "$work/err")"
        stop_compositor
    done
done

# --- A compositor that never gives a buffer back: the whole demo on time.
start_fake kept-demo --keep-buffers
rec="$work/rec-demo"
run_demo "display wayland;key 948;record $rec" 60
[ "$status" -eq 0 ] || fail "demo, buffers kept: status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "demo, buffers kept: stderr: $(cat "$work/err")"
frames=("$rec"/*.png)
[ "${#frames[@]}" -eq 948 ] || fail "demo, buffers kept: ${#frames[@]} frames played, not 948"
wait_pid "$compositor_pid" 10

# ... the final key ends the wait after the frames,
start_fake kept-key --keep-buffers --held-key
run_on "key" "display wayland" --frames 20 --wait
for _ in $(seq 100); do
    grep -q "held key released" "$fake/out" && [ -e "$work/rec/000020.png" ] && break
    sleep 0.1
done
[ -e "$work/rec/000020.png" ] || fail "buffers kept: not all 20 frames played: $(cat "$work/err")"
kill -0 "$pid" 2>/dev/null || fail "buffers kept: ended without a key: $(cat "$work/out" "$work/err")"
kill -USR1 "$compositor_pid"
wait_pid "$pid" 10
[ "$status" -eq 0 ] || fail "buffers kept, a key: status $status: $(cat "$work/err")"
grep -q "ended by key after 20 frames" "$work/out" || fail "buffers kept: the key did not end it: $(cat "$work/out")"
stop_compositor

# ... and a close request in the middle of the frames ends the run with 0.
start_fake kept-close --keep-buffers --close-on-commit 4
run_on "close" "display wayland" --frames 100000
wait_pid "$pid" 20
[ "$status" -eq 0 ] || fail "buffers kept, a close request: status $status: $(cat "$work/err")"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "buffers kept, close: printed $(cat "$work/out" "$work/err")"
echo PASS
