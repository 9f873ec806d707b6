#!/bin/bash
# No shared-memory segment outlives the program, however its run ends: the
# server frozen in the middle of a resize storm (each resize makes new
# segments, attached by the server) and the program killed meanwhile, or the
# server killed during the storm. Every segment the program holds must be
# marked for removal from the moment the server could first be waited on.
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_xlib_python
[ -r /proc/sysvipc/shm ] || skip "no /proc/sysvipc/shm"

# segments PID [unmarked]: the ids of the segments PID created (only those
# not yet marked for removal, with "unmarked"). perms is octal; 01000 is the
# kernel's "destroy on last detach" flag.
segments() {
    awk -v pid="$1" -v only="${2:-}" 'NR > 1 && $5 == pid {
        marked = int(substr($3, length($3) - 3, 1)) % 2
        if (only == "" || !marked) print $2
    }' /proc/sysvipc/shm
}

# storm_run: present_frames in a window, and a resize storm on it; the
# program as $pid, the storm as $storm.
storm_run() {
    start_frames ""
    W="$(find_window)" || fail "no window: $(cat "$work/err")"
    start_xlib_tool /dev/null resize-storm "$W" 30
    storm=$tool_pid
}

start_xvfb 1024x768x24
for try in $(seq 12); do
    storm_run
    sleep "0.$((RANDOM % 8 + 2))"
    kill -STOP "$server_pid"
    sleep 0.3
    unmarked="$(segments "$pid" unmarked)"
    held="$(segments "$pid")"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    kill -CONT "$server_pid"
    stop "$storm"
    [ -n "$held" ] || fail "try $try: the frozen server caught the program holding no segment: nothing tested"
    [ -z "$unmarked" ] || fail "try $try: segments $unmarked not marked for removal while the server froze"
    for _ in $(seq 50); do
        [ -z "$(segments "$pid")" ] && break
        sleep 0.1
    done
    [ -z "$(segments "$pid")" ] || fail "try $try: segments left after the kill: $(segments "$pid")"
done
stop_server

echo "-- the server killed during the storm"
for try in 1 2 3; do
    start_xvfb 1024x768x24
    storm_run
    sleep "0.$((RANDOM % 8 + 2))"
    kill -KILL "$server_pid"
    wait "$server_pid" 2>/dev/null
    wait_pid "$pid" 10
    [ "$status" -eq 1 ] || fail "server killed: exit status $status"
    stop "$storm"
    [ -z "$(segments "$pid")" ] || fail "server killed: segments left: $(segments "$pid")"
done
echo PASS
