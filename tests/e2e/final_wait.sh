#!/bin/bash
# The wait for a key after the last frame is idle: the process sleeps on its
# connection instead of spinning, and a key still ends the wait. The CPU it
# uses is read from /proc; the bound is generous (the aim is under 2 % of a
# core, a spinning wait takes all of one), so a loaded machine cannot fail it.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool

ticks_per_second="$(getconf CLK_TCK)"

start_xvfb 640x480x24
for options in "" "scale 3" "fullscreen"; do
    start_frames "$options" --frames 3 --wait
    W="$(find_window)" || fail "'$options': no window"
    sleep 1
    before="$(cpu_ticks "$pid")"
    sleep 4
    after="$(cpu_ticks "$pid")"
    used=$((after - before))
    # At most 15 % of a core over the 4 s.
    [ $((used * 100)) -le $((15 * 4 * ticks_per_second)) ] ||
        fail "'$options': the final wait used $used ticks of CPU in 4 s ($ticks_per_second a second)"
    end_by_key "'$options'"
    grep -q "ended by key after 3 frames" "$work/out" || fail "'$options': $(cat "$work/out")"
done
stop_server
echo PASS
