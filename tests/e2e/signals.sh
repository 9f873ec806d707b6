#!/bin/bash
# SIGINT, SIGTERM and SIGHUP end a windowed run as any other way out does:
# during the flight and in the final wait, with the shell's status for the
# signal (128 + N), the window gone and every recorded frame whole.
# (Kills at many moments of a headless recorded run: record_test.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_data

start_xvfb 640x480x24
cp -r "$data" "$work/data"
# No flight: the rock and the splashes, then the final wait.
cp -r "$data" "$work/short"
echo 1 >"$work/short/cam.cor"

# ends_by SIGNAL DIR FRAME: starts the demo in DIR (SIGINT acted on as in a
# terminal, where a background job would ignore it), sends SIGNAL once FRAME
# is recorded, and checks how it ended.
ends_by() {
    local sig="$1" dir="$2" frame="$3" number
    number="$(kill -l "$sig")"
    rm -rf "$work/rec"
    local pid
    data="$dir" start_demo "fps 60;record $work/rec" env --default-signal=INT
    find_window >/dev/null || fail "SIG$sig: no window"
    wait_for_file "$work/rec/$(printf '%06d' "$frame").png" || fail "SIG$sig: frame $frame never came"
    sleep 0.2
    kill -"$sig" "$pid"
    wait_pid "$pid" 10
    [ "$status" -eq $((128 + number)) ] || fail "SIG$sig after frame $frame: status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "SIG$sig: stderr: $(cat "$work/err")"
    [ -z "$(xdotool search --name '^Plinket & Dorbo$' 2>/dev/null)" ] || fail "SIG$sig: the window is still there"
    # shellcheck disable=SC2010 # names the program wrote
    ls -A "$work/rec" | grep -qv '^[0-9]\{6\}\.png$' && fail "SIG$sig: not only frames left: $(ls -A "$work/rec")"
    "$DORBO3_BUILD_DIR/contact_sheet" "$work/sheet.png" "$work/rec" 1 >/dev/null 2>&1 ||
        fail "SIG$sig: a recorded frame does not read back"
}

for sig in INT TERM HUP; do
    echo "-- SIG$sig during the flight"
    ends_by "$sig" "$work/data" 20
    echo "-- SIG$sig in the final wait"
    ends_by "$sig" "$work/short" 48
done
stop_server
echo PASS
