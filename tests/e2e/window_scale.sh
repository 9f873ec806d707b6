#!/bin/bash
# The window larger than the picture: "scale N" opens it N times larger, and
# a window resized by the user shows the picture scaled to fit, centred on
# black. Checked by reading the window back against the recorded frame.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool xwininfo

run_checks() {
    local mode="$1" arguments="$2"
    rm -rf "$work/rec"
    local pid W
    # shellcheck disable=SC2086 # one word per argument
    start_frames "scale 3;record $work/rec" $arguments
    W="$(find_window)" || fail "$mode: no window"
    wait_for_file "$work/rec/000001.png" || fail "$mode: no frame recorded"
    local frame="$work/rec/000001.png"

    xwininfo -id "$W" | grep -q "Width: 960$" || fail "$mode: scale 3 window is not 960 wide"
    xwininfo -id "$W" | grep -q "Height: 600$" || fail "$mode: scale 3 window is not 600 high"
    check_until "$W" "$frame" 0 0 960 600 || fail "$mode: scale 3 window is not the frame in 3×3 blocks"

    # Whole factors while they fit, centred on black; below 1×, a fraction.
    local size
    for size in "700 500 30 50 640 400" "1000 300 340 50 320 200" "200 200 0 37 200 125"; do
        # shellcheck disable=SC2086 # its words are the numbers
        set -- $size
        xdotool windowsize "$W" "$1" "$2"
        check_until "$W" "$frame" "$3" "$4" "$5" "$6" || fail "$mode: window $1×$2 does not show the frame at $3,$4 $5×$6"
    done

    end_by_key "$mode"
}

start_xvfb 1280x1024x24
run_checks "presenting frames" ""
run_checks "waiting for a key" "--frames 2 --wait"
stop_server
start_xvfb 1280x1024x16 -extension MIT-SHM
run_checks "XPutImage at depth 16" ""
stop_server
echo PASS
