#!/bin/bash
# One connection to the display for the whole run. A bare X server started
# without -noreset resets when its last client leaves, and refuses new
# connections meanwhile: a program that looked for the full-screen
# extensions on one connection and then opened another for its window
# failed now and then. Run as root that probe happens on every run; forty
# runs in a row on such a server must all play.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb
[ "$(id -u)" -eq 0 ] || echo "note: not root, so no full-screen probe is made"

xvfb_reset=1 start_xvfb 640x480x24
for run in $(seq 40); do
    options="key 3"
    [ $((run % 2)) -eq 0 ] && options="key 3;fullscreen"
    run_frames "$options"
    [ "$status" -eq 0 ] || fail "run $run ($options): exit status $status: $(cat "$work/err")"
    grep -q "ended by key after 3 frames" "$work/out" || fail "run $run ($options): $(cat "$work/out")"
    # Time for the server to reset before the next run connects, even on a
    # loaded machine: what is tested is the connections within one run.
    sleep 0.2
done
stop_server
echo PASS
