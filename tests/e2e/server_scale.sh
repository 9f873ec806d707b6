#!/bin/bash
# The window's picture enlarged by the X server where it offers RENDER, and
# by the program where it does not: either way, read back, each picture
# pixel is an exact block at every whole factor, centred on black (odd
# offsets included), a smaller window shows the picture sampled at pixel
# centres, and the last of several moving frames is what the window shows,
# also after it was hidden and shown again. Which way the picture went is
# told by the RENDER pictures the program holds (X-Resource).
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool
need_xlib_python

# window_checks MODE SCALE PICTURES: PICTURES is how many RENDER pictures the
# program must hold (2 with the server scaling, 0 without).
window_checks() {
    local mode="$1" scale="$2" pictures="$3"
    local pid W frame
    start_moving_run "$mode" "$scale"
    local held
    held="$(xlib_tool pictures "$W")" || fail "$mode: cannot count the program's pictures"
    [ "$held" = "$pictures" ] || fail "$mode: the program holds $held RENDER pictures, not $pictures"

    check_until "$W" "$frame" || fail "$mode: scale $scale is not the last frame in blocks"
    xdotool windowunmap --sync "$W"
    xdotool windowmap --sync "$W"
    check_until "$W" "$frame" || fail "$mode: not the last frame once shown again"
    # window size → where the picture lies and how large: factors 2, 3, 1
    # with odd margins, a factor the window opened at none of, and below 1×.
    local size
    for size in "701 503 30 51 640 400" "1001 601 20 0 960 600" "333 211 6 5 320 200" \
                "1283 1001 1 100 1280 800" "200 200 0 37 200 125"; do
        # shellcheck disable=SC2086 # six numbers, split on purpose
        set -- $size
        xdotool windowsize "$W" "$1" "$2"
        check_until "$W" "$frame" "$3" "$4" "$5" "$6" ||
            fail "$mode: window $1×$2 does not show the last frame at $3,$4 $5×$6"
    done

    xdotool windowfocus --sync "$W" key a
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "$mode: exit status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$mode: stderr: $(cat "$work/err")"
}

start_xvfb 1600x1200x24
window_checks "RENDER" 2 2
window_checks "RENDER, scale 3" 3 2
stop_server
start_xvfb 1600x1200x24 -extension RENDER
window_checks "no RENDER" 2 0
stop_server
# A 10-bit screen is the program's to scale, RENDER or not: the server
# would go through its slow generic path.
start_xvfb 1600x1200x30
window_checks "depth 30" 3 0
stop_server
# Without shared memory the picture reaches the server's pixmap by XPutImage.
start_xvfb 1600x1200x24 -extension MIT-SHM
window_checks "RENDER without MIT-SHM" 3 2
stop_server
echo PASS
