# shellcheck shell=bash
# Sourced by every end-to-end script. Each script gets a scratch directory
# ($work), an isolated HOME (no option files of the user), a way to fail or
# skip, and for those that drive a real display server, one way to start
# one (Xvfb, Xorg or weston with Xwayland), a run of the test program, and
# its end by a key.

set -u
work="$(mktemp -d "${TMPDIR:-/tmp}/dorbo3-e2e.XXXXXX")"
export HOME="$work/home"
mkdir -p "$HOME"
unset PTC_OPTIONS
# The X11 scripts show their windows in servers of their own, never in a
# Wayland session the tests were started from.
unset WAYLAND_DISPLAY
helpers="${DORBO3_BUILD_DIR:?}/tests"

# Every display server started, stopped when the script ends. (xvfb_pids
# is the older name of the same list.)
server_pids=()
# shellcheck disable=SC2034 # for the scripts
declare -n xvfb_pids=server_pids
cleanup() {
    local pid
    for pid in "${server_pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# skip REASON: the whole script is skipped (exit 77); the line says why, and
# the test command's summary repeats it.
skip() {
    echo "skip: $*"
    exit 77
}

# Skips the whole script unless every named tool is installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

# need_xlib_python: skips the script unless a python3 with python3-xlib is
# there; leaves it in $xlib_python (for xlib_tool.py).
need_xlib_python() {
    local candidate
    for candidate in python3 /usr/bin/python3; do
        if "$candidate" -c "import Xlib.display" 2>/dev/null; then
            xlib_python="$candidate"
            return 0
        fi
    done
    skip "python3-xlib is not installed"
}

# xlib_tool ARGS...: tests/e2e/xlib_tool.py (after need_xlib_python).
xlib_tool() {
    "$xlib_python" "$(dirname "${BASH_SOURCE[0]}")/xlib_tool.py" "$@"
}

# start_server COMMAND [ARGS...]: starts a display server on a free display
# and exports DISPLAY; its PID is left in $server_pid, what it wrote in the
# file $server_log. An X server (Xvfb, Xorg) picks the display itself and
# tells it through -displayfd; weston (with --xwayland) names the display
# of its Xwayland in its log. Returns 1 when no display came within 20 s.
start_server() {
    server_log="$work/server.$RANDOM.log"
    local number=""
    if [ "$(basename "$1")" = weston ]; then
        "$@" --log="$server_log.weston" >"$server_log" 2>&1 &
        server_pid=$!
        server_pids+=("$server_pid")
        for _ in $(seq 200); do
            number="$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$server_log.weston" 2>/dev/null)"
            [ -n "$number" ] && break
            kill -0 "$server_pid" 2>/dev/null || break
            sleep 0.1
        done
        cat "$server_log.weston" >>"$server_log" 2>/dev/null
    else
        local fifo="$work/displayfd.$RANDOM"
        mkfifo "$fifo"
        "$@" -displayfd 3 3>"$fifo" >"$server_log" 2>&1 &
        server_pid=$!
        server_pids+=("$server_pid")
        read -r -t 20 number <"$fifo" || true
        rm -f "$fifo"
    fi
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
}

# stop_server: stops the server started last.
stop_server() {
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null || true
    unset DISPLAY
}

# start_xvfb SCREEN [XVFB-ARGS...]: start_server for Xvfb with one screen of
# SCREEN (e.g. 640x480x24), or the test fails. It keeps going when its last
# client leaves, unless xvfb_reset=1: then it resets, as a bare server does
# by default. Its PID is also in $xvfb_pid.
start_xvfb() {
    local screen="$1"
    shift
    local policy=(-noreset)
    [ "${xvfb_reset:-0}" = 1 ] && policy=()
    start_server Xvfb -screen 0 "$screen" -nolisten tcp "${policy[@]}" "$@" ||
        { cat "$server_log" >&2; fail "Xvfb $screen $* did not start"; }
    # shellcheck disable=SC2034 # for the scripts
    xvfb_pid=$server_pid
}

# stop_xvfb: stop_server, by its older name.
stop_xvfb() { stop_server; }

# find_window [SECONDS]: prints the id of the visible window titled
# "Plinket & Dorbo", waiting for it at most SECONDS (10); fails when none
# came, which the status of the pipeline alone (head's) would not tell.
find_window() {
    local id
    id="$(timeout "${1:-10}" xdotool search --sync --onlyvisible --name '^Plinket & Dorbo$' | head -n 1)"
    [ -n "$id" ] && echo "$id"
}

# start_run MODE OPTIONS [SECONDS]: present_frames recording its frames into
# $work/rec, in the background as $pid; its window in $W (waited for at most
# SECONDS, 10) once the first frame is recorded.
start_run() {
    rm -rf "$work/rec"
    PTC_OPTIONS="$2;record $work/rec" "$helpers/present_frames" >"$work/out" 2>"$work/err" &
    pid=$!
    W="$(find_window "${3:-10}")" || fail "$1: no window: $(cat "$work/err")"
    wait_for_file "$work/rec/000001.png" || fail "$1: no frame recorded"
}

# start_moving_run MODE SCALE: five frames, each shifted one more column,
# shown in a window at SCALE and recorded, and then the run waits for a key.
# Sets pid, W and frame: the fifth frame, the one the window must show.
start_moving_run() {
    rm -rf "$work/rec"
    PTC_OPTIONS="scale $2;record $work/rec" "$helpers/present_frames" --frames 5 --moving --wait \
        >"$work/out" 2>"$work/err" &
    pid=$!
    W="$(find_window)" || fail "$1: no window"
    wait_for_file "$work/rec/000005.png" || fail "$1: no fifth frame recorded"
    frame="$work/rec/000005.png"
    cmp -s "$work/rec/000004.png" "$frame" && fail "$1: the frames do not differ"
}

# end_by_key MODE [focus|window|none]: a key ends the run $pid, whose window
# is $W, with status 0, saying so on stdout ($work/out) and nothing on
# stderr ($work/err). The key goes to the window after giving it the focus
# (focus, the default), to the window without it (window: a compositor that
# has no keyboard for a focus), or to whatever has the keyboard (none: the
# program must have grabbed it itself).
end_by_key() {
    case "${2:-focus}" in
    focus) xdotool windowfocus --sync "$W" key a ;;
    window) xdotool keydown --window "$W" a ;;
    none) xdotool key a ;;
    *) fail "end_by_key: no way to send a key called $2" ;;
    esac
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "$1: exit status $status after a key: $(cat "$work/err")"
    grep -q "ended by key" "$work/out" || fail "$1: the run did not end by the key"
    [ ! -s "$work/err" ] || fail "$1: stderr: $(cat "$work/err")"
}

# expect_geometry MODE X Y WIDTH HEIGHT: where the window is on the screen.
expect_geometry() {
    local info
    info="$(xwininfo -id "$W")"
    for line in "Absolute upper-left X:  $2" "Absolute upper-left Y:  $3" "Width: $4" "Height: $5"; do
        grep -q "$line$" <<<"$info" || fail "$1: not '$line': $info"
    done
}

# wait_for_file PATH: waits up to 10 s for PATH to exist.
wait_for_file() {
    for _ in $(seq 100); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_pid PID SECONDS: waits for a background child to end, at most SECONDS;
# leaves its exit status in $status, or fails the test if it is still running.
wait_pid() {
    local pid="$1" seconds="$2"
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            return 0
        fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    fail "process $pid still running after ${seconds}s"
}

# check_until WINDOW FRAME [X Y W H]: check_window (the window read back
# against a recorded frame, black around the rectangle), retried for a few
# seconds: the program sees a resize or an exposure only at its next frame
# or key poll.
check_until() {
    for _ in $(seq 30); do
        "$helpers/check_window" "$@" 2>"$work/check" && return 0
        sleep 0.2
    done
    cat "$work/check" >&2
    return 1
}
