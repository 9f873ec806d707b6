#!/bin/bash
# A screen whose default visual cannot show true colour but that offers a
# TrueColor visual: the window uses that one (with a colormap of its own)
# and shows exactly the presented frame, read back from the server.
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool

# The class numbers -cc takes are the protocol's: 0 StaticGray, 3 PseudoColor, 5 DirectColor.
for screen in "1024x768x24 -cc 5" "640x480x8 -cc 0" "640x480x8 -cc 3"; do
    echo "-- Xvfb $screen"
    # shellcheck disable=SC2086
    start_xvfb $screen
    start_run "$screen" ""
    check_until "$W" "$work/rec/000001.png" || fail "$screen: the window differs from the frame"
    xdotool windowfocus --sync "$W" key a
    wait_pid "$pid" 10
    [ "$status" -eq 0 ] || fail "$screen: exit status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$screen: stderr: $(cat "$work/err")"
    stop_server
done
echo PASS
