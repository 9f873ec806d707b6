#!/bin/bash
# The README's animated preview: docs/preview.webp must hold what
# tools/play.sh --preview makes from the run as it is now (the same canvas,
# frames and frame durations), keep the run's timing, start on its first
# frame and stay small enough for a README.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need ffmpeg img2webp webpmux dwebp
: "${DORBO3:?}"
root="${DORBO3_SOURCE_DIR:?}"
need_data
committed="$root/docs/preview.webp"
[ -f "$committed" ] || fail "docs/preview.webp is missing: make it with tools/play.sh --preview"

size=$(stat -c %s "$committed")
[ "$size" -le 4000000 ] || fail "docs/preview.webp is $size bytes, more than 4 MB"

# With DORBO3 set, play.sh records the program under test and builds nothing.
export DORBO3
"$root/tools/play.sh" --preview "$work/preview.webp" >/dev/null 2>"$work/stderr" ||
    fail "play.sh --preview failed: $(cat "$work/stderr")"

# The canvas, the frame count and each frame's duration in milliseconds.
layout() {
    webpmux -info "$1" | awk '
        /^Canvas size:/ || /^Number of frames:/ { print; next }
        $1 ~ /^[0-9]+:$/ { print $1, $7 }'
}
layout "$committed" >"$work/committed" || fail "webpmux cannot read docs/preview.webp"
layout "$work/preview.webp" >"$work/made"
grep -qx "Canvas size: 640 x 400" "$work/made" || fail "the preview is not 640×400: $(head -n 1 "$work/made")"
diff -u "$work/committed" "$work/made" >"$work/diff" ||
    fail "docs/preview.webp is not what tools/play.sh --preview makes now: $(head -n 20 "$work/diff")"

# The last splash comes when it comes in a run at 60 frames a second with its
# pauses (1.2 s of them), within the milliseconds lost to rounding.
demo "headless;record $work/rec" >/dev/null 2>&1 || fail "the reference recording failed"
n=$(ls "$work/rec" | wc -l)
until_last=$(awk '$1 ~ /^[0-9]+:$/ { t += last; last = $2 } END { print t }' "$work/made")
want=$(((n - 1 + 72) * 1000 / 60))
[ $((until_last - want)) -le 5 ] && [ $((want - until_last)) -le 5 ] ||
    fail "the last splash comes at $until_last ms, in a run at $want ms"

# The first frame covers the canvas: the run's first frame, twice the size.
webpmux -get frame 1 "$committed" -o "$work/first.webp" >/dev/null 2>&1 &&
    dwebp "$work/first.webp" -o "$work/first.png" >/dev/null 2>&1 || fail "cannot decode the first frame"
psnr=$(ffmpeg -v info -nostats -i "$work/first.png" -i "$work/rec/000001.png" \
    -lavfi "[1:v]scale=640:400:flags=neighbor,format=rgb24[b];[0:v]format=rgb24[a];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.inf]*\) .*/\1/p')
[ -n "$psnr" ] && awk -v p="$psnr" 'BEGIN { exit !(p >= 33) }' ||
    fail "the first frame is not the run's first frame at 640×400 (PSNR '${psnr}' dB)"
echo PASS
