#!/bin/bash
# The last of several different frames, as the window shows it at its own
# size: after the frames, after the window was hidden and shown again, and
# after a resize away and back. Where the server can attach shared memory in
# the picture's format, the console's picture lies in the window's segment;
# without MIT-SHM it goes through XPutImage, and at depth 16 it is converted
# into an image of its own. At "scale 3" each frame is widened into one of
# two images the size of the window, the server reading one while the next
# frame goes into the other. Each way the window must show exactly that frame.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need Xvfb xdotool

# last_frame_shown MODE [SCALE]
last_frame_shown() {
    local mode="$1" scale="${2:-1}"
    local width=$((320 * scale)) height=$((200 * scale))
    local pid W frame
    start_moving_run "$mode" "$scale"

    check_until "$W" "$frame" || fail "$mode: the window is not the last frame"
    xdotool windowunmap --sync "$W"
    xdotool windowmap --sync "$W"
    check_until "$W" "$frame" || fail "$mode: the window is not the last frame once shown again"
    xdotool windowsize "$W" 700 500
    check_until "$W" "$frame" 30 50 640 400 || fail "$mode: the window at 700×500 is not the last frame"
    xdotool windowsize "$W" "$width" "$height"
    check_until "$W" "$frame" || fail "$mode: the window resized back is not the last frame"

    end_by_key "$mode"
}

# A picture put onto the console right after the last update(), by copy()
# or through lock(), must not reach the window while the server may still be
# reading that frame. Whether a fault shows depends on who is first, the
# server or the program, so each way is tried a few times.
# frame_kept_from copy|lock [SCALE]
frame_kept_from() {
    local way="$1" scale="${2:-1}"
    rm -rf "$work/rec"
    local pid W
    start_frames "scale $scale;record $work/rec" --frames 5 --moving --scribble "$way" --wait
    W="$(find_window)" || fail "$way, scale $scale: no window"
    wait_for_file "$work/rec/000005.png" || fail "$way, scale $scale: no fifth frame recorded"
    check_until "$W" "$work/rec/000005.png" || fail "$way, scale $scale: the window is not the last frame"
    end_by_key "$way, scale $scale"
}

start_xvfb 1024x768x24
last_frame_shown "shared segment"
last_frame_shown "shared segments at scale 3" 3
for _ in 1 2 3 4 5; do
    frame_kept_from copy
    frame_kept_from lock
    frame_kept_from copy 3
    frame_kept_from lock 3
done
stop_server
start_xvfb 1024x768x24 -extension MIT-SHM
last_frame_shown "XPutImage"
last_frame_shown "XPutImage at scale 3" 3
stop_server
start_xvfb 1024x768x16
last_frame_shown "depth 16"
last_frame_shown "depth 16 at scale 3" 3
stop_server
echo PASS
