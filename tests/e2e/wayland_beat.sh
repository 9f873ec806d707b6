#!/bin/bash
# A paced run in a Wayland window goes up at the compositor's refreshes. The
# tests' own compositor refreshes at a rate it is given and logs which
# buffer it shows at each refresh; refresh_check.py holds every frame of a
# whole "fps 60" run to its count of refreshes: exactly one at 60 and 59.94
# Hz, exactly two at 120, and where the rate is no whole multiple of 60 (144
# and 75 Hz) the floor or the ceiling of rate ÷ 60, the run then keeping its
# own time: 17.0 s on screen (947 periods at 60 a second and 1.2 s of
# pauses) within 1 %. A compositor that stops refreshing the window for 2 s
# (its callbacks stop, as for a hidden window) does not hold the run up: it
# still takes 17.0 s, within 2 %. Timed by the refreshes, so alone
# (RUN_SERIAL).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=lib_wayland.sh
source "$(dirname "$0")/lib_wayland.sh"
need python3
need_data
keyframes=$(grep -c '^ *0 ' "$data/cam.cor")
frames=$((keyframes * 100 + 48))
check="$(dirname "$0")/refresh_check.py"

# beat_run NAME HZ [FAKE-ARGS...]: the whole demo at "fps 60" on the
# compositor refreshing at HZ, ending by itself once its last frame is on
# screen; its compositor's log in $fake, and the commit that is the last
# frame in $last (the first is the window's black, so frames are commits 2 on).
beat_run() {
    local name="$1" hz="$2"
    shift 2
    start_fake "beat-$name" --refresh "$hz" "$@"
    run_demo "fps 60;key $frames" 60
    [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name: stderr: $(cat "$work/err")"
    stop_compositor
    last="$(grep -c '^buffer' "$fake/commits.txt")"
}

# check_counts NAME ALLOWED: each frame's refreshes one of ALLOWED.
check_counts() {
    python3 "$check" refreshes "$fake/refreshes.txt" --frames "$frames" --first 2 --pauses 3 \
        --allowed "$2" >"$work/$1.check" 2>&1 || fail "$1 Hz: $(cat "$work/$1.check")"
}

# check_time NAME HZ PERCENT [UNLOGGED]: from the first frame's refresh to
# the last's (the log's lines, one a refresh, and UNLOGGED seconds when it
# did not refresh), 17.0 s within PERCENT. The frames a compositor does not
# draw are not all committed: the last is commit $last.
check_time() {
    awk -v hz="$2" -v last="$last" -v frames="$frames" -v percent="$3" -v unlogged="${4:-0}" '
        $2 == 2 && first == "" { first = NR }
        $2 == last && end == "" { end = NR }
        END {
            if (first == "" || end == "") { print "no first or last frame on screen"; exit 1 }
            took = (end - first) / hz + unlogged; want = (frames - 1) / 60 + 1.2
            printf "%.3f s on screen, %.3f s wanted\n", took, want
            exit (took - want > want * percent / 100 || want - took > want * percent / 100) }
    ' "$fake/refreshes.txt" >"$work/$1.time" || fail "$1: $(cat "$work/$1.time")"
}

for rate in 60:1 59.94:1 120:2 144:2,3 75:1,2; do
    hz="${rate%%:*}"
    beat_run "$hz" "$hz"
    check_counts "$hz" "${rate#*:}"
    case "$hz" in 144 | 75) check_time "$hz Hz" "$hz" 1 ;; esac
done

beat_run "stopped" 60 --refresh-stops 3:2
check_time "refreshes stopped for 2 s" 60 2 2
echo PASS
