#!/bin/bash
# The native Wayland window's wait for a key after the last frame is idle:
# the process sleeps on its connection instead of spinning, on the tests'
# own compositor and on weston's headless one. The CPU it uses is read from
# /proc; the bound is the X11 window's (final_wait.sh): generous (the aim is
# under 2 % of a core, a spinning wait takes all of one), so a loaded machine
# cannot fail it. Neither compositor has a keyboard here, so the runs are
# ended by SIGTERM; keys in the final wait: wayland_sway.sh, wayland_held_key.sh.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need weston

ticks_per_second="$(getconf CLK_TCK)"

# idles NAME OPTIONS: a run of three frames on the compositor started last,
# then its final wait, which over 4 s uses at most 15 % of a core; then a
# SIGTERM ends it as it ends any wait.
idles() {
    local name="$1" before after used
    start_wayland_run "$name" "display wayland;$2" --frames 3 --wait
    wait_for_file "$work/rec/000003.png" || fail "$name: no third frame: $(cat "$work/err")"
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "$name: the run ended before a key: $(cat "$work/out" "$work/err")"
    before="$(cpu_ticks "$pid")"
    sleep 4
    after="$(cpu_ticks "$pid")"
    used=$((after - before))
    [ $((used * 100)) -le $((15 * 4 * ticks_per_second)) ] ||
        fail "$name: the final wait used $used ticks of CPU in 4 s ($ticks_per_second a second)"
    kill -TERM "$pid"
    wait_pid "$pid" 10
    [ "$status" -eq 143 ] || fail "$name: exit status $status after SIGTERM: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name: stderr: $(cat "$work/err")"
}

# The picture shown as it is, and enlarged into window-sized buffers.
for options in "" "scale 3"; do
    start_fake "idle${options// /}"
    idles "'$options' on the tests' compositor" "$options"
    wait_pid "$compositor_pid" 10
done

start_weston idle --width=1280 --height=960
for options in "" "fullscreen"; do
    idles "'$options' on weston" "$options"
done
stop_compositor
echo PASS
