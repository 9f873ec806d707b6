#!/bin/bash
# Other programs working against the window: one destroys it, one frees its
# graphics context, one resizes it to the largest size X allows. Each ends
# the run at once with one line and status 1, or in the last case costs no
# more memory than the screen can show; never Xlib's report, never a hang.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_xlib_python

# run_until_window MODE OPTIONS ARGS...: present_frames in the background as
# $pid, its window in $W.
run_until_window() {
    local mode="$1" options="$2"
    shift 2
    start_frames "$options" "$@"
    W="$(find_window)" || fail "$mode: no window"
}

# expect_one_error MODE PATTERN: the run ended with status 1 and exactly one
# line on stderr, matching PATTERN.
expect_one_error() {
    wait_pid "$pid" 20
    [ "$status" -eq 1 ] || fail "$1: exit status $status: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$1: stderr is not one line: $(cat "$work/err")"
    grep -qE "$2" "$work/err" || fail "$1: stderr: $(cat "$work/err")"
}

# The server's shared memory segments the process made, in bytes.
shared_bytes() {
    awk -v pid="$1" 'NR > 1 && $8 == pid { sum += $4 } END { print sum + 0 }' /proc/sysvipc/shm
}

hostile_checks() {
    local server="$1" options arguments mode
    for options in "" "scale 3"; do
        for arguments in "" "--frames 3 --wait"; do
            mode="$server, options '$options', ${arguments:-presenting frames}"
            # shellcheck disable=SC2086 # one word per argument
            run_until_window "$mode" "$options" $arguments
            sleep 0.3
            xdotool windowclose "$W"
            expect_one_error "$mode: window destroyed" "^error: the window was destroyed by another program$"
        done

        mode="$server, options '$options'"
        run_until_window "$mode" "$options"
        sleep 0.3
        xlib_tool free-gcs "$W" || fail "$mode: xlib_tool free-gcs failed"
        expect_one_error "$mode: graphics context freed" \
            "^error: the X server refused a request \(X_(Shm)?PutImage\): BadGC"
    done

    # A window resized far beyond the screen: the picture stays the size a
    # screen-sized window would show (here 4 × 320 × 200 × 4 bytes), not the
    # 2.6 GB it would take at the window's size.
    mode="$server, resized to 32767×32767"
    rm -rf "$work/rec"
    run_until_window "$mode" "record $work/rec"
    wait_for_file "$work/rec/000001.png" || fail "$mode: no frame recorded"
    xdotool windowsize "$W" 32767 32767
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "$mode: the run ended: $(cat "$work/err")"
    local shared peak
    shared="$(shared_bytes "$pid")"
    peak="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
    [ "$shared" -lt $((64 << 20)) ] || fail "$mode: $shared bytes of shared memory"
    [ "$peak" -lt $((1 << 20)) ] || fail "$mode: peak resident memory ${peak} kB"
    # Smaller again, the picture fits the window as before.
    xdotool windowsize "$W" 700 500
    check_until "$W" "$work/rec/000001.png" 30 50 640 400 || fail "$mode: window 700×500 after the huge size"
    end_by_key "$mode"
}

start_xvfb 1280x1024x24
hostile_checks "shared memory"
stop_server
start_xvfb 1280x1024x24 -extension MIT-SHM
hostile_checks "XPutImage"
stop_server
echo PASS
