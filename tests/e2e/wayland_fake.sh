#!/bin/bash
# The native Wayland window on a compositor of the tests' own
# (fake_compositor), for what weston and sway cannot be made to do: prefer
# a fractional scale, suggest toplevel bounds, or refuse a request. The
# demo runs to its end by itself (key 0) while recording its frames; the
# compositor records every buffer committed and keeps the last one, which
# must be one of the last recorded frames at a whole factor, centred on
# black.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"

# run_on NAME OPTIONS [SECONDS]: run_demo on the compositor started last,
# recording into $work/rec-NAME ($rec).
run_on() {
    rec="$work/rec-$1"
    run_demo "$2;record $rec" "${3:-60}"
}

# shown NAME OPTIONS BUFFER FACTOR X Y [FAKE-ARGS...]: a whole run of the
# demo, each buffer committed after the first scale was told being BUFFER
# (the fake's line: "buffer WxH FORMAT scale S destination WxH|none"), and
# the last one the last recorded frame at FACTOR with its top-left corner
# at X,Y, black around, every padding byte 0xff.
cases=0
shown() {
    local name="$1" options="$2" buffer="$3" factor="$4" x="$5" y="$6"
    shift 6
    cases=$((cases + 1))
    start_fake "case$cases" "$@"
    run_on "case$cases" "display wayland;key 0;$options"
    [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name: stderr: $(cat "$work/err")"
    wait_pid "$compositor_pid" 10
    [ "$status" -eq 0 ] || fail "$name: the compositor failed: $(cat "$fake/out")"
    # Told late, the scale changes what comes after the first buffer.
    local committed
    committed="$(sort -u "$fake/commits.txt")"
    [[ " $* " == *" --late-scale "* ]] && committed="$(tail -n 1 "$fake/commits.txt")"
    [ "$committed" = "$buffer" ] || fail "$name: committed $committed, not $buffer"
    # The program leaves straight after its last commit, and libwayland's
    # compositor side drops what a client sent just before hanging up: the
    # last buffer read is the last frame's or the one before.
    local frames=("$rec"/*.png)
    [ "${#frames[@]}" -ge 2 ] || fail "$name: fewer than two frames recorded"
    local found
    found="$("$helpers/find_picture" --black-around --opaque "$fake/last.png" "$factor" "${frames[-1]}" \
        "${frames[-2]}" 2>&1)" ||
        fail "$name: the last buffer is not one of the last two frames at $factor× on black: $found"
    local size="${buffer#buffer }"
    size="${size%% *}"
    [ "${found#* }" = "$x $y $((320 * factor)) $((200 * factor))" ] ||
        fail "$name: the picture is at ${found#* }, not $x $y in the $size buffer"
}

# --- Fractional scales through wp_fractional_scale_v1: the buffer is the
# window's logical size times the scale in device pixels, rounded half away
# from zero, mapped back onto the logical size by wp_viewport at buffer
# scale 1; the picture at the largest whole factor that fits it. The
# window's size is its scale option's, or what the configure asks.
shown "1.25" "" "buffer 400x250 xrgb8888 scale 1 destination 320x200" 1 40 25 --scale120 150
shown "1.5" "" "buffer 480x300 xrgb8888 scale 1 destination 320x200" 1 80 50 --scale120 180
shown "1.75" "" "buffer 560x350 xrgb8888 scale 1 destination 320x200" 1 120 75 --scale120 210
shown "2 told as a fraction" "" "buffer 640x400 xrgb8888 scale 1 destination 320x200" 2 0 0 --scale120 240
shown "1.25, window scale 2" "scale 2" "buffer 800x500 xrgb8888 scale 1 destination 640x400" 2 80 50 \
    --scale120 150
shown "1.75, window scale 2" "scale 2" "buffer 1120x700 xrgb8888 scale 1 destination 640x400" 3 80 50 \
    --scale120 210
# 333 × 1.5 is 499.5, 201 × 1.5 301.5: both round up; the odd margins leave
# the extra pixel right and below.
shown "1.5 of 333x201" "" "buffer 500x302 xrgb8888 scale 1 destination 333x201" 1 90 51 \
    --scale120 180 --size 333x201
shown "1.75 of 333x201" "" "buffer 583x352 xrgb8888 scale 1 destination 333x201" 1 131 76 \
    --scale120 210 --size 333x201
# Below 1 the buffer still holds every picture pixel; the viewport shrinks it.
shown "0.8" "" "buffer 320x200 xrgb8888 scale 1 destination 320x200" 1 0 0 --scale120 96
# Told only after the first buffer, as most compositors do: redrawn.
shown "1.5 told late, window scale 2" "scale 2" "buffer 960x600 xrgb8888 scale 1 destination 640x400" 3 0 0 \
    --scale120 180 --late-scale
# No fractional scale offered: the output's whole scale, as buffer scale.
shown "output scale 2" "" "buffer 640x400 xrgb8888 scale 2 destination none" 2 0 0 --output 2560x1600@2

# --- Frames written straight into the console's picture through lock(),
# the byte no channel covers left 0: what the compositor gets is opaque all
# the same, and shows the frames.
start_fake "through-lock"
rec="$work/rec-through-lock"
within=30 run_frames "display wayland;record $rec" --frames 5 --through-lock
[ "$status" -eq 0 ] || fail "through lock: $(cat "$work/out" "$work/err")"
wait_pid "$compositor_pid" 10
[ "$status" -eq 0 ] || fail "through lock: the compositor failed: $(cat "$fake/out")"
"$helpers/find_picture" --black-around --opaque "$fake/last.png" 1 "$rec/000005.png" "$rec/000004.png" \
    >/dev/null 2>"$work/find" || fail "through lock: the last buffer is not a frame, opaque: $(cat "$work/find")"

# --- scale auto: the largest whole scale with the picture within 85 % of
# the toplevel bounds each way, at least 1; without bounds (or with 0x0,
# unknown) the output's mode over its scale.
shown "auto, bounds 1000x700" "scale auto" "buffer 640x400 xrgb8888 scale 1 destination none" 2 0 0 \
    --bounds 1000x700
shown "auto, bounds 1600x1000" "scale auto" "buffer 1280x800 xrgb8888 scale 1 destination none" 4 0 0 \
    --bounds 1600x1000
shown "auto, bounds 300x100" "scale auto" "buffer 320x200 xrgb8888 scale 1 destination none" 1 0 0 \
    --bounds 300x100
shown "auto, bounds before the output" "scale auto" "buffer 1280x800 xrgb8888 scale 2 destination none" 4 0 0 \
    --bounds 1000x700 --output 2560x1600@2
shown "auto, no bounds" "scale auto" "buffer 1920x1200 xrgb8888 scale 2 destination none" 6 0 0 \
    --output 2560x1600@2
shown "auto, bounds 0x0" "scale auto" "buffer 1280x800 xrgb8888 scale 1 destination none" 4 0 0 \
    --bounds 0x0 --output 1920x1080@1

# ends_with_line NAME FAKE-OPTION COMMIT LINE: the demo on a compositor told
# to fail at COMMIT ends at once (the whole run, fifty frames, takes a second
# or two) with status 1 and one line on standard error matching LINE (an
# extended regular expression), which while the window opens (the first
# commit) says the display could not be opened.
ends_with_line() {
    local name="$1" option="$2" commit="$3" line="$4"
    start_fake "$option$commit" "--$option" "$commit"
    run_on "$option$commit" "display wayland;key 0" 10
    [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1: $(cat "$work/err")"
    local prefix=""
    [ "$commit" -eq 1 ] && prefix="Cannot open Wayland display: "
    grep -Eqx "error: $prefix$line" "$work/err" || fail "$name: not the line naming it: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: more than one line: $(cat "$work/err")"
}

# --- A protocol error, while the window opens, on the first buffer and
# mid-run: one line naming it.
for commit in 1 2 20; do
    ends_with_line "protocol error on commit $commit" error-on-commit "$commit" \
        "the Wayland compositor reported a protocol error: wl_surface@[0-9]+: error 2: commit $commit refused, as the test asks"
done

# --- The compositor gone while the window opens and mid-run.
for commit in 1 20; do
    ends_with_line "gone at commit $commit" vanish-on-commit "$commit" "lost the connection to the Wayland display"
done
echo PASS
