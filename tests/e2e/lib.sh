# Sourced by the end-to-end scripts. Each script gets a scratch directory
# ($work), an isolated HOME (no option files of the user), a way to fail or
# skip, and for those that drive a real X server, helpers to start and stop
# Xvfb servers by PID.

set -u
work="$(mktemp -d "${TMPDIR:-/tmp}/dorbo3-e2e.XXXXXX")"
export HOME="$work/home"
mkdir -p "$HOME"
unset PTC_OPTIONS
# The X11 scripts show their windows in servers of their own, never in a
# Wayland session the tests were started from.
unset WAYLAND_DISPLAY
helpers="${DORBO3_BUILD_DIR:?}/tests"

xvfb_pids=()
cleanup() {
    local pid
    for pid in "${xvfb_pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Skips the whole script (exit 77) unless every named tool is installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skip: $tool is not installed"; exit 77; }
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
    echo "skip: python3-xlib is not installed"
    exit 77
}

# xlib_tool ARGS...: tests/e2e/xlib_tool.py (after need_xlib_python).
xlib_tool() {
    "$xlib_python" "$(dirname "${BASH_SOURCE[0]}")/xlib_tool.py" "$@"
}

# start_xvfb SCREEN [XVFB-ARGS...]: starts Xvfb on a free display and exports
# DISPLAY; its PID is left in $xvfb_pid. It keeps going when its last client
# leaves, unless xvfb_reset=1: then it resets, as a bare server does by default.
start_xvfb() {
    local screen="$1"
    shift
    local fifo="$work/displayfd.$RANDOM"
    mkfifo "$fifo"
    local policy=-noreset
    [ "${xvfb_reset:-0}" = 1 ] && policy=""
    # shellcheck disable=SC2086
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp $policy "$@" 3>"$fifo" \
        >>"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    xvfb_pids+=("$xvfb_pid")
    local number=""
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    [ -n "$number" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb $screen $* did not start"; }
    export DISPLAY=":$number"
}

# stop_xvfb: stops the server started last.
stop_xvfb() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null || true
    unset DISPLAY
}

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

# wait_for_file PATH: waits up to 10 s for PATH to exist.
wait_for_file() {
    local i
    for i in $(seq 100); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_pid PID SECONDS: waits for a background child to end, at most SECONDS;
# leaves its exit status in $status, or fails the test if it is still running.
wait_pid() {
    local pid="$1" seconds="$2" i
    for i in $(seq $((seconds * 10))); do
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
    local i
    for i in $(seq 30); do
        "$helpers/check_window" "$@" 2>"$work/check" && return 0
        sleep 0.2
    done
    cat "$work/check" >&2
    return 1
}
