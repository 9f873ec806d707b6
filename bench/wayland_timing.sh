#!/bin/bash
# Measures the native Wayland window (a measurement, not a test), under
# sway's headless backend (run as nobody, drawing with pixman):
#  - the CPU that the final wait (a tight loop of key()) costs per second,
#    and how long a key from a virtual keyboard (wtype) then takes to end the
#    run, counted from when wtype has sent it and exited;
#  - the program's CPU over a paced run of the demo ("fps 60", the key
#    counted after the last frame) at scales 1 and 3, against the same run
#    in an X11 window of the same size under Xvfb, as a share of one core:
#    with RENDER, where the X server enlarges the picture, and without,
#    where the program does, as it must on Wayland (a compositor's own
#    scaling of a buffer may filter it).
# Usage: bench/wayland_timing.sh [BUILD-DIR] [WAIT-SECONDS]
root="$(cd "$(dirname "$0")/.." && pwd)"
DORBO3_BUILD_DIR="$(cd "${1:-$root/build}" && pwd)"
DORBO3_SOURCE_DIR="$root" DORBO3="$DORBO3_BUILD_DIR/dorbo3"
export DORBO3_BUILD_DIR DORBO3_SOURCE_DIR DORBO3
seconds="${2:-5}"
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/lib_wayland.sh"
need sway wtype setpriv Xvfb
TIMEFORMAT="%R %U %S"

# share REAL USER SYS: CPU as a percentage of one core over the wall time.
share() { awk -v r="$1" -v u="$2" -v s="$3" 'BEGIN { printf "%.1f", 100 * (u + s) / r }'; }

start_sway dorbo3-timing 'for_window [app_id="^dorbo3$"] floating enable'

{ time env -u DISPLAY PTC_OPTIONS="display wayland" "$helpers/present_frames" --frames 1 --wait >/dev/null; } \
    2>"$work/time" &
pid=$!
started "$pid"
sleep "$seconds"
# wtype's virtual keyboard is new to the seat: the window needs a moment to
# bind it before the key comes.
wtype -s 300 -k space
sent="$(date +%s%N)"
wait "$pid"
ended="$(date +%s%N)"
read -r real user sys <"$work/time"
echo "Wayland final wait: ${real} s wall, ${user} s user + ${sys} s system CPU ($(share "$real" "$user" "$sys") % of one core)"
echo "Wayland: a key to the end of the run: $(((ended - sent) / 1000000)) ms after wtype sent it"

frames=948
echo "a paced run of the demo ($frames frames at fps 60), the program's CPU as a share of one core over the run:"
for scale in 1 3; do
    { time demo "display wayland;fps 60;key $frames;scale $scale" env -u DISPLAY; } 2>"$work/time" >/dev/null
    read -r real user sys <"$work/time"
    echo "  scale $scale  Wayland (sway)  ${real} s   program $(share "$real" "$user" "$sys") %"
done
stop_compositor
unset WAYLAND_DISPLAY

for render in with without; do
    if [ "$render" = with ]; then start_xvfb 1920x1080x24; else start_xvfb 1920x1080x24 -extension RENDER; fi
    for scale in 1 3; do
        { time demo "display x11;fps 60;key $frames;scale $scale"; } 2>"$work/time" >/dev/null
        read -r real user sys <"$work/time"
        echo "  scale $scale  X11 (Xvfb) $render RENDER  ${real} s   program $(share "$real" "$user" "$sys") %"
    done
    stop_server
done
