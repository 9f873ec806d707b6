#!/bin/bash
# Two monitors one above the other on a 1920×2160 screen: "scale auto" and
# "fullscreen" take the monitor the window opens on, not the whole root
# window. The server keeps a monitor of its own over the whole screen beside
# the two, so the smallest that holds the window counts. With the monitors
# gone again the whole screen is used, as before.
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool xwininfo xrandr


start_xvfb 1920x2160x24
xrandr --setmonitor top 1920/508x1080/286+0+0 none || fail "xrandr cannot set the top monitor"
xrandr --setmonitor bottom 1920/508x1080/286+0+1080 none || fail "xrandr cannot set the bottom monitor"
xrandr --listmonitors | grep -q "^Monitors: 3" || fail "not three monitors: $(xrandr --listmonitors)"

# 85 % of 1920×1080 holds 4 × 320×200; of 1920×2160 it would hold 5.
start_run "scale auto on two monitors" "scale auto"
expect_geometry "scale auto on two monitors" 0 0 1280 800
check_until "$W" "$work/rec/000001.png" 0 0 1280 800 || fail "scale auto on two monitors: not the frame in 4×4 blocks"
end_by_key "scale auto on two monitors"

start_run "fullscreen on two monitors" fullscreen
expect_geometry "fullscreen on two monitors" 0 0 1920 1080
check_until "$W" "$work/rec/000001.png" 160 40 1600 1000 ||
    fail "fullscreen on two monitors: the picture is not 1600×1000 at 160,40 of the top monitor"
end_by_key "fullscreen on two monitors"

# The bottom one primary: the window goes there.
xrandr --delmonitor top
xrandr --delmonitor bottom
xrandr --setmonitor top 1920/508x1080/286+0+0 none
xrandr --setmonitor '*bottom' 1920/508x1080/286+0+1080 none || fail "xrandr cannot set a primary monitor"
start_run "fullscreen on the primary monitor" fullscreen
expect_geometry "fullscreen on the primary monitor" 0 1080 1920 1080
check_until "$W" "$work/rec/000001.png" 160 40 1600 1000 ||
    fail "fullscreen on the primary monitor: the picture is not 1600×1000 at 160,40 of it"
end_by_key "fullscreen on the primary monitor"

# Only the server's own monitor: the whole screen, as without monitors.
xrandr --delmonitor top
xrandr --delmonitor bottom
start_run "scale auto on one tall monitor" "scale auto"
expect_geometry "scale auto on one tall monitor" 0 0 1600 1000
end_by_key "scale auto on one tall monitor"
stop_server
echo PASS
