#!/bin/bash
# The console's window under Xvfb, once with MIT-SHM and once without it
# (the XPutImage path): title and size, a key ends the run, a window
# manager's close request ends it at once, and the pixels read back are the
# pixels presented.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool xwininfo xprop

window_checks() {
    local mode="$1"

    # Title, size and protocols of the window, then a key ends the run.
    local pid W
    start_frames ""
    W="$(find_window)" || fail "$mode: no window titled 'Plinket & Dorbo'"
    xwininfo -id "$W" | grep -q "Width: 320$" || fail "$mode: window width is not 320"
    xwininfo -id "$W" | grep -q "Height: 200$" || fail "$mode: window height is not 200"
    xprop -id "$W" WM_NAME | grep -qF '"Plinket & Dorbo"' || fail "$mode: WM_NAME"
    xprop -id "$W" _NET_WM_NAME | grep -qF '"Plinket & Dorbo"' || fail "$mode: _NET_WM_NAME"
    xprop -id "$W" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW || fail "$mode: WM_DELETE_WINDOW not offered"
    end_by_key "$mode"

    # A close request while frames are presented ends the process at once:
    # the program itself never gets to print how it ended.
    start_frames ""
    W="$(find_window)" || fail "$mode: no window for the close request"
    sleep 0.3
    "$helpers/send_close" "$W" || fail "$mode: send_close failed"
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "$mode: exit status $status after a close request: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$mode: the run went on after the close request: $(cat "$work/out")"

    # In the wait for a key after the last frame, which shows nothing new,
    # a close request is not acted on: only a key ends the run.
    rm -rf "$work/rec"
    start_frames "record $work/rec" --frames 3 --wait
    W="$(find_window)" || fail "$mode: no window for the close in the final wait"
    wait_for_file "$work/rec/000003.png" || fail "$mode: no third frame"
    sleep 0.3
    "$helpers/send_close" "$W" || fail "$mode: send_close failed"
    sleep 0.5
    kill -0 "$pid" 2>/dev/null ||
        fail "$mode: a close request in the final wait ended the run: $(cat "$work/out" "$work/err")"
    end_by_key "$mode, after a close request in the final wait"

    # The window shows exactly the recorded frame (at the display's depth).
    rm -rf "$work/rec"
    start_frames "record $work/rec"
    W="$(find_window)" || fail "$mode: no window for the read-back"
    wait_for_file "$work/rec/000002.png" || fail "$mode: no frames recorded"
    "$helpers/check_window" "$W" "$work/rec/000001.png" || fail "$mode: window differs from the frame"
    end_by_key "$mode"
}

for screen in 640x480x24 640x480x16 640x480x15; do
    start_xvfb "$screen"
    window_checks "shared memory, $screen"
    stop_server
done

start_xvfb 640x480x24 -extension MIT-SHM
window_checks "XPutImage, 640x480x24"
stop_server
start_xvfb 640x480x16 -extension MIT-SHM
window_checks "XPutImage, 640x480x16"
stop_server
echo PASS
