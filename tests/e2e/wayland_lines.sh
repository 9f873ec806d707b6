#!/bin/bash
# What the native Wayland window says when it cannot go on is one true
# line: the compositor's own error text and WAYLAND_DISPLAY's value escaped
# like option values (no raw ESC, BEL or newline), wl_display's own errors
# with the compositor's text, descriptors run out named as such,
# XDG_RUNTIME_DIR unset, a wl_compositor too old, a bad WAYLAND_SOCKET named
# as WAYLAND_SOCKET's; and a connection handed down in WAYLAND_SOCKET alone
# is used. libdecor's own lines (no plugin, a plugin that fails to load)
# stay off the terminal of a run that plays, and are part of the line of
# one that fails. On the tests' own compositor.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"

nasty="$(printf 'bad\033[31m\athing\nmore')"
escaped='bad\x1b[31m\x07thing\nmore'

# ends_with NAME STATUS LINE: the run in the background as $pid ended with
# STATUS and LINE as all of its standard error.
ends_with() {
    local name="$1" expected_status="$2" line="$3"
    wait_pid "$pid" 20
    [ "$status" -eq "$expected_status" ] || fail "$name: status $status, not $expected_status: $(cat "$work/err")"
    [ "$(cat "$work/err")" = "$line" ] || fail "$name: stderr is not the one line: $(cat -A "$work/err")"
}

# short_run: a short run on the Wayland display as the environment says,
# in the background as $pid.
short_run() {
    start_frames "display wayland" --frames 5
}

# --- The compositor's text for its errors: on an object, and wl_display's
# own (0 invalid object, 1 invalid method, 2 no memory).
cases=0
while IFS='|' read -r name fake_args object; do
    cases=$((cases + 1))
    # shellcheck disable=SC2086 # the compositor's arguments, split
    start_fake "text$cases" --error-on-commit 3 --error-text "$nasty" $fake_args
    short_run
    ends_with "$name" 1 "error: the Wayland compositor reported a protocol error: $object: $escaped"
    wait_pid "$compositor_pid" 10
done <<'CASES'
a surface's error||wl_surface@12: error 2
invalid object|--display-error 0|wl_display@1: error 0
invalid method|--display-error 1|wl_display@1: error 1
no memory|--display-error 2|wl_display@1: error 2
CASES

# --- Where the display is, and what it offers.
start_fake old --compositor-version 3
short_run
ends_with "wl_compositor 3" 1 "error: Cannot open Wayland display: the Wayland display old offers no wl_compositor of version 4 or later (it has version 3)"
wait_pid "$compositor_pid" 10

WAYLAND_DISPLAY="$nasty" short_run
ends_with "WAYLAND_DISPLAY with control characters" 1 \
    "error: Cannot open Wayland display: cannot connect to Wayland display $escaped: No such file or directory"

RUNNER="env -u XDG_RUNTIME_DIR" WAYLAND_DISPLAY=wayland-7 short_run
ends_with "XDG_RUNTIME_DIR unset" 1 \
    "error: Cannot open Wayland display: XDG_RUNTIME_DIR is not set, so the Wayland display wayland-7 cannot be found"

# --- WAYLAND_SOCKET: a bad value named as its own, whatever WAYLAND_DISPLAY is.
while IFS='|' read -r value said; do
    WAYLAND_SOCKET="$value" short_run </dev/null
    ends_with "WAYLAND_SOCKET $value" 1 "error: Cannot open Wayland display: WAYLAND_SOCKET $said"
done <<'CASES'
abc|abc is not a file descriptor's number
-1|-1 is not a file descriptor's number
77|77: Bad file descriptor
0|0 is not a socket
CASES

# ... and a good one used alone: no WAYLAND_DISPLAY, no XDG_RUNTIME_DIR.
# hand_down SOCKET COMMAND...: COMMAND with its connection to SOCKET made
# beforehand, handed down as WAYLAND_SOCKET and nothing else of where it is.
cat >"$work/hand_down.py" <<'PY'
import os, socket, subprocess, sys
connection = socket.socket(socket.AF_UNIX)
connection.connect(sys.argv[1])
fd = connection.fileno()
os.set_inheritable(fd, True)
env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
env["WAYLAND_SOCKET"] = str(fd)
sys.exit(subprocess.run(sys.argv[2:], env=env, pass_fds=[fd]).returncode)
PY
start_fake handed
RUNNER="python3 $work/hand_down.py $XDG_RUNTIME_DIR/handed" short_run
ends_with "WAYLAND_SOCKET alone" 0 ""
grep -q "ended by frame limit after 5 frames" "$work/out" || fail "WAYLAND_SOCKET alone: $(cat "$work/out")"
wait_pid "$compositor_pid" 10
[ -s "$fake/commits.txt" ] || fail "WAYLAND_SOCKET alone: nothing was shown on the compositor handed down"

# --- Out of descriptors: under every small limit the run plays, or its
# line says what ran out; never "lost the connection". One of the limits
# lets the memory be made but not handed to the compositor. (The
# sanitizers' own checks need descriptors: not with a sanitized build.)
named=0
limits="$(seq 4 12)"
if sanitized "$helpers/present_frames"; then
    echo "-- (descriptor limits: not with a sanitized build)"
    limits="" named=1
fi
for limit in $limits; do
    start_fake "limit$limit"
    RUNNER="prlimit --nofile=$limit" run_frames "display wayland;scale 2" --frames 5
    # Too few for the loader itself, with what the test's own runner left open: no run to judge.
    if [ "$status" -ne 0 ] && ! grep -q "error while loading shared libraries" "$work/err"; then
        grep -qx "error: .*: Too many open files" "$work/err" ||
            fail "$limit descriptors: the line does not name them: $(cat "$work/err")"
        grep -q "out of file descriptors for the Wayland connection" "$work/err" && named=$((named + 1))
    fi
    stop_compositor
done
[ "$named" -gt 0 ] || fail "no descriptor limit reached the Wayland connection's requests"
# --- libdecor's lines, on a compositor without server-side decorations.
mkdir "$work/no-plugins" "$work/bad-plugin"
echo "no library" >"$work/bad-plugin/libdecor-bad.so"
for plugins in no-plugins bad-plugin; do
    start_fake "decor-$plugins" --no-decorations
    LIBDECOR_PLUGIN_DIR="$work/$plugins" short_run
    ends_with "libdecor, $plugins" 0 ""
    grep -q "ended by frame limit after 5 frames" "$work/out" || fail "libdecor, $plugins: $(cat "$work/out")"
    wait_pid "$compositor_pid" 10
done
start_fake decor-failed --no-decorations --no-configure
LIBDECOR_PLUGIN_DIR="$work/bad-plugin" short_run
ends_with "libdecor's lines in a failure" 1 "error: Cannot open Wayland display: the Wayland compositor did not configure the window within 5 seconds (libdecor: Failed to load plugin: '$work/bad-plugin/libdecor-bad.so: file too short'; No plugins found, falling back on no decorations)"
echo PASS
