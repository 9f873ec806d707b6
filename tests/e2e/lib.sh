# shellcheck shell=bash
# Sourced by every end-to-end script. Each script gets a scratch directory
# ($work), an isolated HOME (no option files of the user), a way to fail or
# skip, one list of the processes it started (all stopped when it ends),
# and for those that drive a real display server, one starter for each
# (Xvfb, Xorg with the dummy driver; the Wayland compositors are in
# lib_wayland.sh), one way to run the demo and the test program, and their
# end by a key.
#
# A failing script keeps its evidence: $work (frames, screenshots, logs),
# with a screenshot of the display taken as it failed, moves to
# $DORBO3_BUILD_DIR/e2e-evidence/NAME/, and the failure line names that
# folder. A script that passes or skips leaves nothing behind.

set -u
work="$(mktemp -d "${TMPDIR:-/tmp}/dorbo3-e2e.XXXXXX")"
export HOME="$work/home"
mkdir -p "$HOME"
unset PTC_OPTIONS RUNNER
# The X11 scripts show their windows in servers of their own, never in a
# Wayland session the tests were started from.
unset WAYLAND_DISPLAY
helpers="${DORBO3_BUILD_DIR:?}/tests"
data="${DORBO3_SOURCE_DIR:?}/data"
evidence="$DORBO3_BUILD_DIR/e2e-evidence/$(basename "$0" .sh)"
# What an earlier failing run kept is stale once the script runs again.
rm -rf "$evidence"

# Every process the script started in the background, in the order started:
# the display servers, the compositors, the window manager, the runs of the
# program, the scripts' own helpers. Started processes are stopped in the
# reverse order when the script ends (a window manager before the server it
# runs on); those already waited for are left alone.
started_pids=()
started() { started_pids+=("$@"); }

# stop PID: stops a process the script started and waits for it.
stop() {
    kill "$1" 2>/dev/null
    # One stopped (SIGSTOP) acts on the signal only once continued.
    kill -CONT "$1" 2>/dev/null
    wait "$1" 2>/dev/null || true
}

# screenshot_at_failure: what the display showed as the script failed, into
# $work, where the display is still there to ask.
screenshot_at_failure() {
    if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
        timeout 10 import -silent -window root "$work/display-at-failure.png" 2>/dev/null ||
            rm -f "$work/display-at-failure.png"
    fi
    if [ -n "${WAYLAND_DISPLAY:-}" ] && declare -F screenshot >/dev/null; then
        screenshot "$work/compositor-at-failure.png" 2>/dev/null || true
    fi
}

cleanup() {
    local status=$? pid i running
    [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || screenshot_at_failure
    running=" $(jobs -p | tr '\n' ' ') "
    for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
        pid="${started_pids[i]}"
        # A process waited for already may have passed its number on.
        if [[ "$running" == *" $pid "* ]]; then
            stop "$pid"
            running="${running/ $pid / }"
        fi
    done
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        [ -n "${failed:-}" ] || echo "FAIL (evidence in $evidence): exit status $status" >&2
        # Another script that passes may take the empty parent away meanwhile.
        for _ in 1 2 3; do
            mkdir -p "$evidence" 2>/dev/null && break
        done
        # Sockets and the like do not copy; the files that tell do.
        cp -r "$work/." "$evidence/" 2>/dev/null
    else
        rmdir "$(dirname "$evidence")" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    failed=1
    echo "FAIL (evidence in $evidence): $*" >&2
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

# sanitized PROGRAM: whether PROGRAM was built with ASan or UBSan, their
# runtime a shared library (GCC) or linked into the program (clang).
sanitized() {
    grep -qaE '__(asan|ubsan)_' "$1"
}

# need_data: skips the script unless the demo's data/ is there to play.
need_data() {
    [ -f "$data/cam.cor" ] || skip "no data/ to play"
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

# start_xlib_tool OUT ARGS...: xlib_tool in the background, writing to OUT;
# its PID in $tool_pid.
start_xlib_tool() {
    local out="$1"
    shift
    "$xlib_python" "$(dirname "${BASH_SOURCE[0]}")/xlib_tool.py" "$@" >"$out" 2>&1 &
    tool_pid=$!
    started "$tool_pid"
}

# start_watcher NAME COMMAND...: a watcher of the display (the tests'
# present_watch, the bench's refresh_sampler) in the background, once it says
# it is "watching"; what it says in $work/NAME.said, its PID in $watcher.
start_watcher() {
    local name="$1"
    shift
    "$@" >"$work/$name.said" 2>&1 &
    watcher=$!
    started "$watcher"
    for _ in $(seq 100); do
        grep -q watching "$work/$name.said" && return 0
        sleep 0.1
    done
    fail "$name: the watcher did not start: $(cat "$work/$name.said")"
}

# start_x_server COMMAND [ARGS...]: an X server (Xvfb or Xorg) on a display
# it picks itself and tells through -displayfd; exports DISPLAY, leaves its
# PID in $server_pid and what it wrote in the file $server_log. Returns 1
# when no display came within 20 s.
start_x_server() {
    server_log="$work/server.$RANDOM.log"
    local number="" fifo="$work/displayfd.$RANDOM"
    mkfifo "$fifo"
    "$@" -displayfd 3 3>"$fifo" >"$server_log" 2>&1 &
    server_pid=$!
    started "$server_pid"
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
}

# stop_server: stops the X server started last.
stop_server() {
    stop "$server_pid"
    unset DISPLAY
}

# start_xvfb SCREEN [XVFB-ARGS...]: Xvfb with one screen of SCREEN (e.g.
# 640x480x24), or the test fails. It keeps going when its last client
# leaves, unless xvfb_reset=1: then it resets, as a bare server does by
# default.
start_xvfb() {
    local screen="$1"
    shift
    local policy=(-noreset)
    [ "${xvfb_reset:-0}" = 1 ] && policy=()
    start_x_server Xvfb -screen 0 "$screen" -nolisten tcp "${policy[@]}" "$@" ||
        { cat "$server_log" >&2; fail "Xvfb $screen $* did not start"; }
}

# start_xorg CONFIG: Xorg (as root) with the configuration CONFIG, its log
# in $work/xorg.log. Returns 1, with the log's end on stderr, where it
# cannot start here.
start_xorg() {
    start_x_server Xorg -config "$1" -noreset -nolisten tcp -logfile "$work/xorg.log" ||
        { tail -5 "$server_log" >&2; return 1; }
}

# find_window [SECONDS]: prints the id of the visible window titled
# "Plinket & Dorbo", waiting for it at most SECONDS (10); fails when none
# came, which the status of the pipeline alone (head's) would not tell.
find_window() {
    local id
    id="$(timeout "${1:-10}" xdotool search --sync --onlyvisible --name '^Plinket & Dorbo$' | head -n 1)"
    [ -n "$id" ] && echo "$id"
}

# The demo, from its data folder ($data, or the folder given as data=DIR
# before the call), with PTC_OPTIONS=OPTIONS and nothing else of the user's
# options. RUNNER, where given, runs it (timeout, env, unshare, valgrind…).
#   demo OPTIONS [RUNNER...]: in the foreground, where the caller sends its
#     output.
#   start_demo OPTIONS [RUNNER...]: in the background as $pid, stdout in
#     $work/out, stderr in $work/err.
#   run_demo OPTIONS [SECONDS [RUNNER...]]: start_demo, and its exit status
#     in $status once it ends; a run that has not ended within SECONDS (120)
#     fails.
demo() {
    local options="$1"
    shift
    (cd "$data" && PTC_OPTIONS="$options" exec "$@" "${DORBO3:?}")
}
start_demo() {
    local options="$1"
    shift
    (cd "$data" && PTC_OPTIONS="$options" exec "$@" "${DORBO3:?}") >"$work/out" 2>"$work/err" &
    pid=$!
    started "$pid"
}
run_demo() {
    local options="$1" seconds="${2:-120}"
    shift $(($# < 2 ? $# : 2))
    start_demo "$options" "$@"
    wait_pid "$pid" "$seconds"
}

# cpu_ticks PID: user + system time so far, in clock ticks.
cpu_ticks() {
    # The command name may hold spaces: count the fields after its ')'.
    sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# start_frames OPTIONS [ARGS...]: the test program present_frames with
# PTC_OPTIONS=OPTIONS, in the background as $pid, stdout in $work/out,
# stderr in $work/err. (RUNNER=... before the call runs it through that;
# streams=NAME, for a run beside another, sends stdout and stderr to
# $work/NAME.out and $work/NAME.err instead.)
start_frames() {
    local options="$1" out="$work/out" err="$work/err"
    shift
    if [ -n "${streams:-}" ]; then
        out="$work/$streams.out" err="$work/$streams.err"
    fi
    # shellcheck disable=SC2086 # the runner's words
    PTC_OPTIONS="$options" ${RUNNER:-} "$helpers/present_frames" "$@" >"$out" 2>"$err" &
    pid=$!
    started "$pid"
}

# run_frames OPTIONS [ARGS...]: start_frames, and its exit status in $status
# once it ends; a run that has not ended within 60 s (or within=SECONDS
# given before the call) fails.
run_frames() {
    start_frames "$@"
    wait_pid "$pid" "${within:-60}"
}

# start_run MODE OPTIONS [SECONDS]: present_frames recording its frames into
# $work/rec, in the background as $pid; its window in $W (waited for at most
# SECONDS, 10) once the first frame is recorded.
start_run() {
    rm -rf "$work/rec"
    start_frames "$2;record $work/rec"
    W="$(find_window "${3:-10}")" || fail "$1: no window: $(cat "$work/err")"
    wait_for_file "$work/rec/000001.png" || fail "$1: no frame recorded"
}

# start_moving_run MODE SCALE: five frames, each shifted one more column,
# shown in a window at SCALE and recorded, and then the run waits for a key.
# Sets pid, W and frame: the fifth frame, the one the window must show.
start_moving_run() {
    rm -rf "$work/rec"
    start_frames "scale $2;record $work/rec" --frames 5 --moving --wait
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
    # Stopped as the script ends, once the display is seen as it was.
    [[ " ${started_pids[*]} " == *" $pid "* ]] || started "$pid"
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
