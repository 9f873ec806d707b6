#!/bin/bash
# A paced run in a window goes up at the X server's refreshes. A watcher of
# the tests' own (present_watch: any client may select another's Present
# events) records the refresh (MSC) each frame of a whole "fps 60" run went
# up at under Xvfb, whose Present clock is 60 Hz, and refresh_check.py
# holds them to it: every frame at a refresh of its own, each at the one
# after the last frame's, none skipped, apart from the demo's three pauses.
# So on each way a frame takes to the server: enlarged by the server
# (RENDER), shown as it is, and enlarged by the program; and what the
# window shows at the end is the last frame, exactly.
# Where the server has no Present (preloaded libno_present.so says so), the
# window puts its frames as it did before Present, on time by the clock; and
# where Present goes silent part way (libpresent_stops.so), as for a window
# the server stops refreshing, the clock takes over and the run still ends
# on time.
# The runs are timed by the screen's refreshes, so the test runs alone
# (RUN_SERIAL): another's load could make a frame miss its refresh.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool python3
need_data
keyframes=$(grep -c '^ *0 ' "$data/cam.cor")
# Whole keyframes of 100 frames, then 45 rock frames and three splashes.
frames=$((keyframes * 100 + 48))
check="$(dirname "$0")/refresh_check.py"
# The last frame, as a headless run records it.
demo "headless;record $work/rec" >/dev/null || fail "the headless run failed"
last_frame="$(printf '%s/%06d.png' "$work/rec" "$frames")"
[ -f "$last_frame" ] || fail "the headless run recorded no frame $frames"

# start_watch NAME: present_watch writing to $work/NAME.present; its PID in
# $watcher.
start_watch() {
    start_watcher "$1" "$helpers/present_watch" "$work/$1.present" 120
}

# watched_run NAME OPTIONS: the demo at "fps 60;OPTIONS", watched, ended by a
# key once its last frame went up; then its refreshes are checked.
watched_run() {
    local name="$1" log="$work/$1.present"
    start_watch "$name"
    start_demo "fps 60;$2"
    W="$(find_window)" || fail "$name: no window"
    for _ in $(seq 400); do
        [ "$(grep -c ' pixmap ' "$log")" -ge "$frames" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    # What went up is the last frame, whole, enlarged where asked.
    check_until "$W" "$last_frame" || fail "$name: the window is not the last frame: $(cat "$work/check")"
    xdotool windowfocus --sync "$W" key a
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "$name: exit status $status after a key: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name: stderr: $(cat "$work/err")"
    wait_pid "$watcher" 10
    [ "$status" -eq 0 ] || fail "$name: the watcher: $(cat "$work/$name.said")"
    python3 "$check" present "$log" --frames "$frames" --pauses 3 --per 1 >"$work/$name.check" 2>&1 ||
        fail "$name: $(cat "$work/$name.check")"
}

start_xvfb 1280x1024x24
watched_run "enlarged by the server" "scale 2"
stop_server

start_xvfb 1280x1024x24 -extension RENDER
watched_run "as it is" "scale 1"
watched_run "enlarged by the program" "scale 2"

# timed_run NAME PRELOAD [ENV...]: the whole demo at "fps 60" with PRELOAD
# (a library in the tests' folder) preloaded, ending by itself: it keeps its
# time, 17.0 s (947 periods at 60 a second and 1.2 s of pauses), within 2 %,
# the process's start and end included.
timed_run() {
    local name="$1" preload="$helpers/$2" started_at ended_at took
    shift 2
    started_at=$(date +%s%N)
    run_demo "fps 60;key $frames" 60 env LD_PRELOAD="$preload" "$@"
    ended_at=$(date +%s%N)
    [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name: stderr: $(cat "$work/err")"
    took=$(((ended_at - started_at) / 1000000))
    [ "$took" -ge 16660 ] && [ "$took" -le 17340 ] || fail "$name: the run took $took ms, not 17.0 s"
}

# No Present: not one frame through it, and on time.
start_watch "no Present"
timed_run "no Present" libno_present.so
! grep -q ' pixmap ' "$work/no Present.present" || fail "no Present: frames went through Present all the same"
stop "$watcher"

# Present going silent after 300 frames, as for a window the server stops
# refreshing: the clock takes over, and the run is on time all the same.
start_watch "silent"
timed_run "Present silent" libpresent_stops.so DORBO3_PRESENT_STOPS_AFTER=300
shown=$(grep -c ' pixmap ' "$work/silent.present")
[ "$shown" -ge 290 ] && [ "$shown" -le 300 ] || fail "Present silent: $shown frames through Present, not the first 300"
stop "$watcher"
stop_server
echo PASS
