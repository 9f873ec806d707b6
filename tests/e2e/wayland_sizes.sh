#!/bin/bash
# The native Wayland window asked for absurd sizes and scales by the tests'
# own compositor (fake_compositor), and placed in tiles smaller than the
# picture. Whatever is asked, the window's buffers stay within what the
# output can show: the demo's peak memory is no more than in a window the
# output's size, the buffer committed is at most the output's, and the
# picture is in it whole, centred on black, as in an X11 window.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need_data

# sized NAME OPTIONS [FAKE-ARGS...]: a whole run of the demo (key 0) on the
# fake, its peak resident memory in KiB in $peak, the buffers committed in
# $committed (sorted, unique); status 0 and nothing on stderr.
cases=0
sized() {
    local name="$1" options="$2"
    shift 2
    cases=$((cases + 1))
    start_fake "size$cases" "$@"
    rec="$work/rec-size$cases"
    run_demo "display wayland;key 0;$options;record $rec" 120 env -u DISPLAY "$helpers/peak_memory" "$work/peak"
    [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$name: stderr: $(cat "$work/err")"
    wait_pid "$compositor_pid" 10
    [ "$status" -eq 0 ] || fail "$name: the compositor failed: $(cat "$fake/out")"
    peak="$(cat "$work/peak")"
    committed="$(sort -u "$fake/commits.txt")"
}

# picture_at NAME FACTOR X Y: the last buffer is one of the last two frames
# recorded at FACTOR (a whole number), its corner at X,Y, black around.
picture_at() {
    local frames=("$rec"/*.png) found
    found="$("$helpers/find_picture" --black-around --opaque "$fake/last.png" "$2" "${frames[-1]}" \
        "${frames[-2]}" 2>&1)" || fail "$1: the last buffer is not a last frame at $2× on black: $found"
    [ "${found#* }" = "$3 $4 $((320 * $2)) $((200 * $2))" ] || fail "$1: the picture is at ${found#* }, not $3 $4"
}

# --- What a window the output's size costs: the bound for every absurd
# case on that output. outputsized OUTPUT FAKE-ARGS...: sets $bound, with
# 2 MiB of slack for the allocator.
outputsized() {
    local output="$1"
    shift
    sized "a window of output $output" "" --output "$output" "$@"
    bound=$((peak + 2048))
    echo "a window of output $output: peak $peak KiB; committed $committed"
}
outputsized 1920x1080@1 --size 1920x1080
[ "$committed" = "buffer 1920x1080 xrgb8888 scale 1 destination none" ] || fail "the output's size: $committed"
picture_at "the output's size" 5 160 40

# within NAME BUFFER: the run just made committed only BUFFER, and its peak
# is within the output-sized window's (2 MiB of slack for the allocator).
within() {
    [ "$committed" = "$2" ] || fail "$1: committed $committed, not $2"
    [ "$peak" -le "$bound" ] || fail "$1: peak $peak KiB, more than the $bound KiB of an output-sized window"
    echo "$1: peak $peak KiB"
}

# A configure beyond the output: the window is the output's size. At
# 100000 × 100000 two buffers would be 80 GB; at 2147483647 the size in
# bytes overflows even 64 bits once multiplied by the pitch.
for size in 20000x20000 100000x100000 2147483647x2147483647 2147483647x200; do
    sized "configure $size" "" --size "$size" --output 1920x1080@1
    if [ "$size" = 2147483647x200 ]; then
        within "configure $size" "buffer 1920x200 xrgb8888 scale 1 destination none"
        picture_at "configure $size" 1 800 0
    else
        within "configure $size" "buffer 1920x1080 xrgb8888 scale 1 destination none"
        picture_at "configure $size" 5 160 40
    fi
done

# A preferred scale of 1000, fractional and whole: the scale is lowered to
# what the output has device pixels for.
sized "fractional scale 1000" "" --scale120 120000 --output 1920x1080@1
within "fractional scale 1000" "buffer 1728x1080 xrgb8888 scale 1 destination 320x200"
picture_at "fractional scale 1000" 5 64 40
sized "output scale 1000" "" --output 1920x1080@1000
within "output scale 1000" "buffer 1000x1000 xrgb8888 scale 1000 destination none"
picture_at "output scale 1000" 3 20 200

# Full screen at 40000 × 30000 on an output of scale 2: the output's
# 1280 × 800 logical pixels, its 2560 × 1600 device pixels.
outputsized 2560x1600@2 --size 1280x800 --fullscreen
sized "full screen 40000x30000" "fullscreen" --size 40000x30000 --fullscreen --output 2560x1600@2
within "full screen 40000x30000" "buffer 2560x1600 xrgb8888 scale 2 destination none"
picture_at "full screen 40000x30000" 8 0 0

# An output so large that two buffers its size pass the 2 GiB a wl_shm
# pool's 32-bit size can tell: one line naming that, not a pool of a
# negative size.
start_fake huge-output --output 30000x20000@1 --size 30000x20000
run_demo "display wayland;key 0" 60 env -u DISPLAY
[ "$status" -eq 1 ] || fail "a 30000x20000 output: exit status $status: $(cat "$work/err")"
[ "$(cat "$work/err")" = "error: Cannot open Wayland display: could not make the Wayland window's shared memory: \
2 buffers of 30000x20000 exceed the 2 GiB a pool may have" ] || fail "a 30000x20000 output: $(cat "$work/err")"
stop_compositor

# --- Tiles smaller than the picture (a 213-pixel column of a tiling
# compositor, a low row): the whole picture shrunk into the tile, centred,
# never its left part cut off.
sized "a 213x600 tile" "" --size 213x600
[ "$committed" = "buffer 213x600 xrgb8888 scale 1 destination none" ] || fail "a 213x600 tile: $committed"
tile_check() {
    local frames=("$rec"/*.png) found
    found="$("$helpers/find_picture" --black-around --opaque "$fake/last.png" "$2x$3" "${frames[-1]}" \
        "${frames[-2]}" 2>&1)" || fail "$1: the last buffer is not a last frame shrunk to $2x$3: $found"
    [ "${found#* }" = "$4 $5 $2 $3" ] || fail "$1: the picture is at ${found#* }, not $4 $5 $2 $3"
}
tile_check "a 213x600 tile" 213 133 0 233
sized "a 800x100 tile" "" --size 800x100
[ "$committed" = "buffer 800x100 xrgb8888 scale 1 destination none" ] || fail "a 800x100 tile: $committed"
tile_check "a 800x100 tile" 160 100 320 0
echo PASS
