#!/bin/bash
# Measures the window console under Xvfb (a measurement, not a test):
#  - how long 100 frames take with "fps 50" (about 2 s when pacing is right);
#  - the CPU that the final wait (a tight loop of key()) costs per second,
#    and how long a key then takes to end the run (xdotool's own start
#    included, so a little more than the program's part).
# Usage: bench/window_timing.sh [BUILD-DIR] [WAIT-SECONDS]
root="$(cd "$(dirname "$0")/.." && pwd)"
DORBO3_BUILD_DIR="$(cd "${1:-$root/build}" && pwd)"
export DORBO3_BUILD_DIR
seconds="${2:-5}"
source "$root/tests/e2e/lib.sh"
need Xvfb xdotool
TIMEFORMAT="%R %U %S"

start_xvfb 1024x768x24

for fps in 50 25; do
    { time PTC_OPTIONS="fps $fps" "$helpers/present_frames" --frames 100 >/dev/null; } 2>"$work/time"
    read -r real user sys <"$work/time"
    echo "fps $fps: 100 frames in ${real} s (expected $(awk "BEGIN { printf \"%.2f\", 100 / $fps }") s)"
done

{ time "$helpers/present_frames" --frames 1 --wait >/dev/null; } 2>"$work/time" &
pid=$!
W="$(find_window)" || fail "no window"
sleep "$seconds"
xdotool windowfocus --sync "$W"
pressed="$(date +%s%N)"
xdotool key a
wait "$pid"
ended="$(date +%s%N)"
read -r real user sys <"$work/time"
echo "final wait: ${real} s wall, ${user} s user + ${sys} s system CPU" \
     "($(awk "BEGIN { printf \"%.1f\", 100 * ($user + $sys) / $real }") % of one core)"
echo "a key to the end of the run: $(((ended - pressed) / 1000000)) ms"
