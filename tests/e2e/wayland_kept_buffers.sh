#!/bin/bash
# A compositor that never gives a buffer back: the native Wayland window
# waits for one for a bound, then plays on without showing what it cannot,
# and the run still ends at once when it is asked to end (SIGINT, SIGTERM,
# SIGHUP: status 128 + N, nothing printed), or when the compositor is gone
# (its one line, status 1). The tests' own compositor keeps every buffer it
# is given. (wayland_waits.sh: such a run ends on time.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"

# start_stuck NAME: a run on a compositor that keeps its buffers, in the
# background as $pid, once it has given up waiting for one: frames go on
# being recorded, though none is shown.
start_stuck() {
    local name="$1"
    start_fake "${name// /-}" --keep-buffers
    rm -rf "$work/rec"
    # SIGINT acted on as in a terminal, where a background job would ignore it.
    RUNNER="env -u DISPLAY --default-signal=INT" start_frames "display wayland;record $work/rec"
    wait_for_file "$work/rec/000010.png" || fail "$name: no tenth frame: $(cat "$work/err")"
    kill -0 "$pid" 2>/dev/null || fail "$name: the run ended: $(cat "$work/out" "$work/err")"
}

for sig in INT TERM HUP; do
    start_stuck "SIG$sig"
    kill -"$sig" "$pid"
    wait_pid "$pid" 5
    [ "$status" -eq $((128 + $(kill -l "$sig"))) ] ||
        fail "SIG$sig in the wait for a buffer: status $status: $(cat "$work/err")"
    [ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "SIG$sig: it printed $(cat "$work/out" "$work/err")"
    wait_pid "$compositor_pid" 10
done

start_stuck "gone"
kill -KILL "$compositor_pid"
wait "$compositor_pid" 2>/dev/null
wait_pid "$pid" 5
[ "$status" -eq 1 ] || fail "compositor gone in the wait for a buffer: status $status, not 1"
[ "$(cat "$work/err")" = "error: lost the connection to the Wayland display" ] ||
    fail "compositor gone in the wait for a buffer: stderr is not the one line: $(cat "$work/err")"
echo PASS
