#!/bin/bash
# The native Wayland window under weston's headless backend, without
# Xwayland and with DISPLAY unset: a whole run of the demo ended by itself,
# the picture on screen exactly a recorded frame at each scale, full screen
# and scale auto sizes, the compositor killed, and which output is chosen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need weston weston-screenshooter convert python3
need_data

# --- A whole run of the demo, ended by the program itself (key 1 ends the
# flight after its first camera segment; the rock and the splashes follow).
# Its frames are those of a headless run, and the compositor shows them.
start_weston demo --width=1024 --height=768
demo "headless;key 1;record $work/headless" || fail "demo: the headless run failed"
start_demo "display wayland;key 1;record $work/demo"
wait_for_file "$work/demo/000001.png" || fail "demo: no frame: $(cat "$work/err")"
# Taken during the run: whatever it shows must be one of its frames.
screenshot "$work/demo-shot.png" || fail "demo: no screenshot"
wait_pid "$pid" 120
[ "$status" -eq 0 ] || fail "demo: exit status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "demo: stderr: $(cat "$work/err")"
(cd "$work/headless" && sha256sum ./*.png) >"$work/headless.sums"
(cd "$work/demo" && sha256sum ./*.png) >"$work/demo.sums"
diff -q "$work/headless.sums" "$work/demo.sums" >/dev/null ||
    fail "demo: the frames recorded in the Wayland window differ from the headless run's"
"$helpers/find_picture" "$work/demo-shot.png" 1 "$work/demo"/*.png >/dev/null ||
    fail "demo: the screenshot shows none of the run's frames"
stop_compositor

# --- The test picture at scales 1 and 2 of the window, on outputs of scale
# 1 and 2: each picture pixel an exact block of (window × output) device
# pixels, no blur. The runs wait in their final wait, showing their last
# frame, until they are ended.
end_waiting_run() {
    kill -TERM "$pid"
    wait_pid "$pid" 10
    [ "$status" -eq 143 ] || fail "$1: exit status $status after SIGTERM: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$1: stderr: $(cat "$work/err")"
}
for output_scale in 1 2; do
    start_weston "scale$output_scale" --width=1280 --height=960 --scale=$output_scale
    for window_scale in 1 2; do
        factor=$((window_scale * output_scale))
        name="scale $window_scale on an output of scale $output_scale"
        start_wayland_run "$name" "display wayland;scale $window_scale;fps 30" --frames 10 --wait
        find_until "$factor" "$work/rec/000010.png" >/dev/null ||
            fail "$name: the screenshot does not show the last frame in exact $factor-pixel blocks"
        end_waiting_run "$name"
    done
    stop_compositor
done

# --- Full screen: the window is the output's 1024×768, the picture 3 × 320×200
# centred on black. scale auto on the same output (no bounds told: weston's
# logical output size): 2 × 320×200 fits 85 % of it, 3 × does not.
start_weston sizes --width=1024 --height=768
start_wayland_run "fullscreen" "display wayland;fullscreen" --frames 10 --wait
found="$(find_until --black-around 3 "$work/rec/000010.png")" ||
    fail "fullscreen: the output is not the picture at 3× on black"
[ "${found#* }" = "32 84 960 600" ] || fail "fullscreen: the picture is at ${found#* }, not 32 84 960 600"
end_waiting_run "fullscreen"

start_wayland_run "scale auto" "display wayland;scale auto" --frames 10 --wait
find_until 2 "$work/rec/000010.png" >/dev/null || fail "scale auto: the window is not 2 × the picture"
! "$helpers/find_picture" "$work/shot.png" 3 "$work/rec/000010.png" >/dev/null 2>&1 ||
    fail "scale auto: the picture is 3× as well"
end_waiting_run "scale auto"

# --- The window at the program's own size, decorated by libdecor (weston
# offers no server-side decorations): its title is whole beside the
# buttons, not faded out where it nears them, the picture centred on black.
start_wayland_run "title" "display wayland" --frames 10 --wait
found="$(find_until 1 "$work/rec/000010.png")" || fail "title: the window does not show the last frame"
read -r _ x y w _ <<<"$found"
title="$(python3 "$(dirname "$0")/title_bar.py" "$work/shot.png" "$x" "$y" "$w")" ||
    fail "title: not whole at the default size: $title"
end_waiting_run "title"
stop_compositor

# --- The compositor killed during the run, and during the final wait: one
# line, status 1, at once.
start_weston killed
for when in "run" "final wait"; do
    args=()
    [ "$when" = "final wait" ] && args=(--frames 10 --wait)
    start_wayland_run "killed in the $when" "display wayland" "${args[@]}"
    [ "$when" = "final wait" ] && sleep 1
    kill -KILL "$compositor_pid"
    wait "$compositor_pid" 2>/dev/null
    wait_pid "$pid" 10
    [ "$status" -eq 1 ] || fail "killed in the $when: exit status $status, not 1"
    [ "$(cat "$work/err")" = "error: lost the connection to the Wayland display" ] ||
        fail "killed in the $when: stderr is not the one line: $(cat "$work/err")"
    [ "$when" = "run" ] && start_weston again
done

# --- Which output: a Wayland display that is not there.
run_choice() {
    RUNNER="env -u DISPLAY" run_frames "$1" --frames 1
}
export WAYLAND_DISPLAY=no-such-display
run_choice ""
[ "$status" -eq 1 ] || fail "auto, no compositor: exit status $status"
grep -qx "error: Cannot open X display (DISPLAY is not set), nor Wayland display: cannot connect to Wayland display no-such-display: .*" "$work/err" ||
    fail "auto, no compositor: not the error naming both: $(cat "$work/err")"
run_choice "display wayland"
grep -qx "error: Cannot open Wayland display: cannot connect to Wayland display no-such-display: .*" "$work/err" ||
    fail "display wayland, no compositor: $(cat "$work/err")"
unset WAYLAND_DISPLAY
run_choice "display wayland"
[ "$(cat "$work/err")" = "error: Cannot open Wayland display: WAYLAND_DISPLAY is not set" ] ||
    fail "display wayland without WAYLAND_DISPLAY: $(cat "$work/err")"
run_choice "display x11"
[ "$(cat "$work/err")" = "error: Cannot open X display" ] || fail "display x11 without DISPLAY: $(cat "$work/err")"

# --- A Wayland display that cannot be used, and an X display that can:
# the run goes to X11.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    start_xvfb 640x480x24
    export WAYLAND_DISPLAY=no-such-display
    rm -rf "$work/rec"
    start_frames "record $work/rec" --frames 20 --wait
    W="$(find_window 10)" || fail "auto, no compositor but an X display: no X window: $(cat "$work/err")"
    xdotool key --window "$W" space
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "auto, falling back to X11: exit status $status: $(cat "$work/err")"
    grep -q "ended by key" "$work/out" || fail "auto, falling back to X11: $(cat "$work/out")"
    unset WAYLAND_DISPLAY
    stop_server
fi
echo PASS
