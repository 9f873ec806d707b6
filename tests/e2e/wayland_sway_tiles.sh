#!/bin/bash
# The native Wayland window tiled by sway in a column narrower than the
# picture: three windows side by side on a 640-pixel output, about 213
# pixels each. The window shows the whole picture shrunk into its column,
# as an X11 window made that small does, never its left two thirds.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need sway swaymsg grim setpriv

start_sway dorbo3-tiles "output HEADLESS-1 mode 640x480" "default_border none" "gaps inner 0" \
    "workspace_layout default" "default_orientation horizontal"

# Two other windows first, then ours: the third column, at the right.
for n in 1 2; do
    RUNNER="env -u DISPLAY" streams="other$n" start_frames "display wayland" --frames 1 --wait
    sleep 0.5
done
start_wayland_run "tile" "display wayland" --frames 10 --wait
sleep 1
windows="$(swaymsg -t get_tree | grep -c '"app_id": "dorbo3"')"
[ "$windows" -eq 3 ] || fail "tile: $windows windows in sway's tree, not 3"
# 640 / 3: columns of 213 or 214 pixels; the picture 133 high either way.
found=""
for _ in $(seq 20); do
    grim "$work/shot.png"
    found="$("$helpers/find_picture" "$work/shot.png" 214x133 "$work/rec/000010.png" 2>/dev/null ||
        "$helpers/find_picture" "$work/shot.png" 213x133 "$work/rec/000010.png" 2>/dev/null)" && break
    sleep 0.3
done
[ -n "$found" ] || fail "tile: no column shows the whole last frame shrunk to it"
echo "tile: $found"
echo PASS
