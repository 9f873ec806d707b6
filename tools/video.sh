#!/bin/bash
# Records the run headless and writes it as a video, or as the animated
# preview at the top of the README. No X display is needed.
#   tools/video.sh OUT.mp4 | OUT.webm   (tools/play.sh --video OUT)
#       960×600, each pixel a 3×3 block, 60 frames a second, the pauses of a
#       paced run held: H.264 (yuv420p) in .mp4, VP9 in .webm
#   tools/video.sh --preview [OUT.webp] (tools/play.sh --preview)
#       an animated WebP at 640×400, 20 frames a second, looping; the
#       default OUT is docs/preview.webp
# Installs what is missing and builds first, as tools/play.sh does; with
# DORBO3=PROGRAM set, that program is recorded as it is (nothing installed
# or built).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

die() {
    echo "error: $*" >&2
    exit 1
}

preview=0
if [ "${1:-}" = --preview ]; then
    preview=1
    out="${2:-$root/docs/preview.webp}"
    case "$out" in
    *.webp) ;;
    *) die "cannot write the preview to $out: its name must end in .webp" ;;
    esac
else
    [ $# -eq 1 ] && [ -n "$1" ] || die "usage: tools/play.sh --video OUT.mp4|OUT.webm"
    out="$1"
    case "$out" in
    *.mp4 | *.webm) ;;
    *) die "cannot write the video to $out: its name must end in .mp4 (H.264) or .webm (VP9)" ;;
    esac
fi
out="$(realpath -m "$out")"
[ -d "$(dirname "$out")" ] || die "cannot write $out: there is no directory $(dirname "$out")"
[ ! -d "$out" ] || die "cannot write $out: it is a directory"

if [ -n "${DORBO3:-}" ]; then
    [ -f "$DORBO3" ] && [ -x "$DORBO3" ] || die "cannot record with DORBO3=$DORBO3: it is not a program"
    program="$(realpath "$DORBO3")"
else
    "$root/tools/deps.sh" video
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" -j "$(nproc)" --target dorbo3
    program="$root/build/dorbo3"
fi
tools=(ffmpeg)
[ "$preview" = 0 ] || tools+=(img2webp)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || die "$tool is not installed (Debian: apt-get install $([ "$tool" = ffmpeg ] && echo ffmpeg || echo webp))"
done

# The output is written under a temporary name beside OUT and renamed when it
# is whole, so a failure or an interruption never leaves half a file at OUT
# (nor replaces one that was there).
work="$(mktemp -d)"
part=""
trap 'rm -rf "$work"; [ -z "$part" ] || rm -f "$part"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
part="$(mktemp "$(dirname "$out")/.$(basename "$out").XXXXXX")" ||
    die "cannot write beside $out"
# mktemp makes the file private; the result should get the usual permissions.
chmod "$(printf %o $((0666 & ~0$(umask))))" "$part"

on_terminal() { [ -t 2 ]; }

# Unpaced: the timing of the result comes from the frame counts below, never
# from the clock. HOME is a scratch folder so that option files of the user
# (a "key N" would cut the flight short) do not change the run.
on_terminal && printf 'recording the run…' >&2
frames="$work/frames"
(cd "$root/data" && HOME="$work" PTC_OPTIONS="headless;fps 0;record $frames" "$program") >/dev/null 2>"$work/run.err" ||
    die "dorbo3 failed while recording the run: $(tail -n 1 "$work/run.err")"
count=$(find "$frames" -name '[0-9][0-9][0-9][0-9][0-9][0-9].png' | wc -l)
on_terminal && printf '\r\033[Krecorded %d frames\n' "$count" >&2
# Every run ends with the rock fall (45 frames) and the three splashes, and
# the only pauses of a run come there: a paced run keeps the rock's last
# frame up 0.2 s longer, and the first and second splash 0.5 s longer each.
# So they are found from the end of the recording, whatever the flight was.
[ "$count" -ge 48 ] || die "the run recorded $count frames, fewer than the rock fall and the splashes"
frame() { printf '%s/%06d.png' "$frames" "$1"; }
declare -A pause_ms=([$((count - 3))]=200 [$((count - 2))]=500 [$((count - 1))]=500)

if [ "$preview" = 1 ]; then
    # 640×400 keeps the pixels crisp at twice the size; every third frame
    # (20 a second) keeps the file small, and each shown frame lasts until
    # the next one shown would have come, so the timing stays that of the
    # run. The rock's last frame and the splashes are all shown; the last
    # splash stays 2 s before the loop starts again.
    big="$work/big"
    mkdir "$big"
    ffmpeg -nostdin -v error -i "$frames/%06d.png" -vf scale=640:400:flags=neighbor "$big/%06d.png" 2>"$work/ffmpeg.log" ||
        die "ffmpeg failed to enlarge the frames: $(tail -n 1 "$work/ffmpeg.log")"
    # shellcheck disable=SC2207 # numbers, one word each
    shown=($(seq 1 3 $((count - 4))) $((count - 3)) $((count - 2)) $((count - 1)) "$count")
    args=()
    for i in "${!shown[@]}"; do
        k=${shown[$i]}
        if [ "$k" -eq "$count" ]; then
            ms=2000
        else
            next=${shown[$((i + 1))]}
            ms=$(((next - k) * 1000 / 60 + ${pause_ms[$k]:-0}))
        fi
        args+=(-d "$ms" "$(printf '%s/%06d.png' "$big" "$k")")
    done
    on_terminal && printf 'encoding the preview (%d frames)…\n' "${#shown[@]}" >&2
    img2webp -loop 0 -lossy -q 75 -m 4 "${args[@]}" -o "$part" >"$work/img2webp.log" 2>&1 ||
        die "img2webp failed to write the preview: $(tail -n 1 "$work/img2webp.log")"
    mv -f "$part" "$out"
    part=""
    echo "wrote $out: ${#shown[@]} of the $count frames at 640×400, looping"
    exit 0
fi

# The encoder reads a numbered sequence in which a held frame is linked once
# for each 1/60 s it stays up; shows[n] is the recorded frame that output
# frame n shows, for the progress line.
sequence="$work/sequence"
mkdir "$sequence"
shows=(0)
for ((k = 1; k <= count; k++)); do
    copies=$((1 + ${pause_ms[$k]:-0} * 60 / 1000))
    for ((c = 0; c < copies; c++)); do
        shows+=("$k")
        ln "$(frame "$k")" "$(printf '%s/%06d.png' "$sequence" $((${#shows[@]} - 1)))"
    done
done

# Thread counts are fixed so that the same frames make the same file on any
# machine with the same encoder; bitexact leaves out the muxer's random
# identifiers.
case "$out" in
*.mp4)
    codec=(-f mp4 -c:v libx264 -preset medium -crf 18 -threads 4 -movflags +faststart)
    ;;
*.webm)
    codec=(-f webm -c:v libvpx-vp9 -deadline good -cpu-used 4 -row-mt 1 -crf 30 -b:v 0 -threads 4)
    ;;
esac
# Nearest enlargement in RGB first, then one conversion to BT.709 4:2:0,
# tagged so that players convert it back with the same matrix.
filters="scale=960:600:flags=neighbor,format=rgb24,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"
tags=(-colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv)

show_progress() {
    local line done_frames=0
    while IFS= read -r line; do
        case "$line" in
        frame=*)
            done_frames="${line#frame=}"
            if on_terminal && [ "$done_frames" -gt 0 ] && [ "$done_frames" -lt "${#shows[@]}" ]; then
                printf '\r\033[Kencoding: frame %d of %d' "${shows[$done_frames]}" "$count" >&2
            fi
            ;;
        esac
    done
    on_terminal && printf '\r\033[K' >&2
    return 0
}

if ! ffmpeg -nostdin -v error -nostats -progress pipe:1 -framerate 60 -i "$sequence/%06d.png" \
    -vf "$filters" "${tags[@]}" "${codec[@]}" -fflags +bitexact -y "$part" 2>"$work/ffmpeg.log" |
    show_progress; then
    reason="$(grep -v '^\s*$' "$work/ffmpeg.log" | tail -n 1)"
    die "ffmpeg failed to encode $out: ${reason:-no reason given}"
fi
mv -f "$part" "$out"
part=""
total=$((${#shows[@]} - 1))
printf 'wrote %s: the %d recorded frames and the pauses, %d frames at 60 a second (%d.%02d s)\n' \
    "$out" "$count" "$total" $((total / 60)) $((total * 100 / 60 % 100))
exit 0
