#!/bin/bash
# Shared memory that cannot be used: a server without MIT-SHM, and a server
# that offers it but refuses the attach because the program runs in another
# IPC namespace (the refusal arrives later, as an asynchronous BadAccess).
# Either way the window shows exactly the presented pixels, nothing is
# printed, and the run ends normally.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool unshare

# Root is needed for a namespace of one's own; without it there is no
# refused attach to test.
unshare --ipc true 2>/dev/null || skip "unshare --ipc is not permitted here"

# read_back MODE [RUNNER...]: the test picture in a window, read back, then a key.
read_back() {
    local mode="$1"
    shift
    rm -rf "$work/rec"
    local pid W
    RUNNER="$*" start_frames "record $work/rec"
    W="$(find_window)" || fail "$mode: no window"
    wait_for_file "$work/rec/000003.png" || fail "$mode: no frames recorded"
    "$helpers/check_window" "$W" "$work/rec/000001.png" || fail "$mode: window differs from the frame"
    end_by_key "$mode"
}

start_xvfb 640x480x24 -extension MIT-SHM
read_back "no MIT-SHM"
stop_server

for screen in 640x480x24 640x480x16; do
    start_xvfb "$screen"
    read_back "refused attach, $screen" unshare --ipc
    stop_server
done

# The whole demo with the attach refused: it plays to its final wait, the
# window then shows its last frame, and a key ends it.
need_data
keyframes="$(grep -c '^0' "$data/cam.cor")"
last="$(printf '%06d' $((keyframes * 100 + 45 + 3)))"
start_xvfb 640x480x24
rm -rf "$work/rec"
start_demo "record $work/rec" unshare --ipc
W="$(find_window)" || fail "demo: no window"
# Recording every frame is slow on a busy machine: a generous bound.
for _ in $(seq 4000); do
    [ -e "$work/rec/$last.png" ] && break
    kill -0 "$pid" 2>/dev/null || fail "demo: ended early, $(ls "$work/rec" | wc -l) frames: $(cat "$work/err")"
    sleep 0.1
done
[ -e "$work/rec/$last.png" ] || fail "demo: frame $last never came ($(ls "$work/rec" | wc -l) frames)"
[ ! -e "$work/rec/$(printf '%06d' $((10#$last + 1))).png" ] || fail "demo: more frames than $last"
# The file is written as the frame is presented; give the server a moment.
shown=1
for _ in 1 2 3 4 5; do
    "$helpers/check_window" "$W" "$work/rec/$last.png" >"$work/check" 2>&1 && { shown=0; break; }
    sleep 0.5
done
[ "$shown" -eq 0 ] || fail "demo: window differs from the last frame: $(cat "$work/check")"
xdotool windowfocus --sync "$W" key a
wait_pid "$pid" 20
[ "$status" -eq 0 ] || fail "demo: exit status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "demo: stderr: $(cat "$work/err")"
stop_server
echo PASS
