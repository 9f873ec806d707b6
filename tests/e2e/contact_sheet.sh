#!/bin/bash
# The contact sheet of a recorded run: frame 1, every 25th after it and the
# last one, at half size, six to a row on a dark grey ground.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need convert
sheet_tool="$DORBO3_BUILD_DIR/contact_sheet"

# Frame i is a plain colour of its own: (i, 255 - i, 3i mod 256).
mkdir "$work/frames"
for i in $(seq 1 160); do
    convert -size 320x200 "xc:rgb($i,$((255 - i)),$((3 * i % 256)))" "$work/frames/$(printf %06d "$i").png"
done
touch "$work/frames/notes.txt"   # not a frame: ignored

"$sheet_tool" "$work/sheet.png" "$work/frames" >/dev/null || fail "contact_sheet failed"
convert "$work/sheet.png" -depth 8 "rgb:$work/sheet.rgb"
# Frames 1, 26, 51, 76, 101, 126, 151 and the last, 160: two rows of six cells
# of 160×100 with 4-pixel gaps.
width=$((6 * 164 + 4)) height=$((2 * 104 + 4))
[ "$(stat -c %s "$work/sheet.rgb")" -eq $((width * height * 3)) ] || fail "the sheet is not ${width}×${height}"

pixel() { od -An -tu1 -j $((($2 * width + $1) * 3)) -N3 "$work/sheet.rgb" | xargs; }
n=0
for frame in 1 26 51 76 101 126 151 160; do
    left=$((4 + (n % 6) * 164)) top=$((4 + (n / 6) * 104))
    for corner in "0 0" "159 0" "0 99" "159 99"; do
        # shellcheck disable=SC2086 # its words are the numbers
        set -- $corner
        got="$(pixel $((left + $1)) $((top + $2)))"
        [ "$got" = "$frame $((255 - frame)) $((3 * frame % 256))" ] || fail "cell $n: want frame $frame, got $got"
    done
    n=$((n + 1))
done
[ "$(pixel 0 0)" = "48 48 48" ] || fail "the ground is not dark grey: $(pixel 0 0)"
[ "$(pixel 500 150)" = "48 48 48" ] || fail "the empty cells are not ground: $(pixel 500 150)"

# Nothing recorded: a clear failure.
mkdir "$work/empty"
if "$sheet_tool" "$work/out.png" "$work/empty" 2>"$work/err"; then fail "an empty directory made a sheet"; fi
grep -q "no recorded frames" "$work/err" || fail "message for no frames: $(cat "$work/err")"
echo PASS
