#!/bin/bash
# Measures the window console under Xvfb (a measurement, not a test):
#  - how long 100 frames take with "fps 50" (about 2 s when pacing is right);
#  - the CPU that the final wait (a tight loop of key()) costs per second,
#    and how long a key then takes to end the run (xdotool's own start
#    included, so a little more than the program's part);
#  - the CPU that watching the whole demo costs, the program's and the X
#    server's, over a paced run ("fps 60", the key counted after the last
#    frame) with "scale auto" and "fullscreen" on screens of 1920×1080 and
#    3840×2160 at depths 24 and 30, as a share of one core over the run;
#    with RENDER, where the server enlarges the picture wherever it can, and
#    without (Xvfb -extension RENDER), where the program always does; and
#    first, the same run with no window, the floor under all of them.
# Usage: bench/window_timing.sh [BUILD-DIR] [WAIT-SECONDS]
root="$(cd "$(dirname "$0")/.." && pwd)"
DORBO3_BUILD_DIR="$(cd "${1:-$root/build}" && pwd)"
DORBO3_SOURCE_DIR="$root" DORBO3="$DORBO3_BUILD_DIR/dorbo3"
export DORBO3_BUILD_DIR DORBO3_SOURCE_DIR DORBO3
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
started "$pid"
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
stop_server

# CPU seconds (user + system) a process has used so far, from /proc.
cpu_seconds() {
    awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / tick }' "/proc/$1/stat"
}

frames=948
echo "a paced run of the demo ($frames frames at fps 60), CPU as a share of one core over the run:"
# The floor under every row: the same paced run with no window at all.
{ time demo "headless;fps 60;key $frames"; } 2>"$work/time" >/dev/null
read -r real user sys <"$work/time"
awk -v r="$real" -v u="$user" -v y="$sys" 'BEGIN {
    printf "  %-48s%5.1f s   program %5.1f %%\n", "no window (headless)", r, 100 * (u + y) / r }'
for render in with without; do
    for screen in 1920x1080 3840x2160; do
        for depth in 24 30; do
            arguments=()
            [ "$render" = without ] && arguments=(-extension RENDER)
            start_xvfb "${screen}x$depth" "${arguments[@]}"
            for options in "scale auto" fullscreen; do
                server_before="$(cpu_seconds "$server_pid")"
                { time demo "fps 60;key $frames;$options"; } 2>"$work/time" >/dev/null
                server_after="$(cpu_seconds "$server_pid")"
                read -r real user sys <"$work/time"
                awk -v s="$screen" -v d="$depth" -v o="$options" -v r="$real" -v u="$user" -v y="$sys" \
                    -v b="$server_before" -v a="$server_after" -v w="$render" 'BEGIN {
                    printf "  %-9s depth %s  %-10s  %-7s RENDER  %5.1f s   program %5.1f %%   X server %5.1f %%\n",
                        s, d, o, w, r, 100 * (u + y) / r, 100 * (a - b) / r }'
            done
            stop_server
        done
    done
done
