#!/bin/bash
# tools/play.sh --video: the run recorded headless and encoded by ffmpeg,
# read back and compared frame by frame with a recording made here. The
# pauses are held frames, so their place in the video is checked exactly;
# a wrong name, a missing or failing ffmpeg leave no file behind.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need ffmpeg ffprobe script
: "${DORBO3:?}"
root="${DORBO3_SOURCE_DIR:?}"
need_data
# With DORBO3 set, play.sh records the program under test and builds nothing.
export DORBO3
play="$root/tools/play.sh"

demo "headless;record $work/rec" >/dev/null 2>&1 || fail "the reference recording failed"
n=$(ls "$work/rec" | wc -l)
rec() { printf '%s/rec/%06d.png' "$work" "$1"; }

# The pauses come after the rock's last frame and after the first two
# splashes, and the script finds them from the end of the recording: the
# last three frames must be the splashes (pure red, more each time), the one
# before them the rock with no red yet.
red_pixels() {
    ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 -w3 | grep -c '^ *255 *0 *0$'
}
previous=-1
for k in $((n - 3)) $((n - 2)) $((n - 1)) "$n"; do
    red=$(red_pixels "$(rec "$k")")
    [ "$red" -gt "$previous" ] || fail "frame $k of $n has $red red pixels: the run does not end with three splashes"
    [ "$k" -ne $((n - 3)) ] || [ "$red" -eq 0 ] || fail "frame $k, before the splashes, has red"
    previous=$red
done

# Held frames: 0.2 s (12 frames at 60 a second) after the rock's last frame,
# 0.5 s (30) after the first and the second splash.
held=$((12 + 30 + 30))
a=$((n - 4))   # the output frame (from 0) where the rock's last frame first shows

# check_frames VIDEO V:EXPECTED[:OTHER]...: output frame V (from 0) shows
# recorded frame EXPECTED enlarged 3×3 per pixel, within codec loss, and it is
# far closer to EXPECTED than to OTHER. The pictures are compared in luma,
# which 4:2:0 keeps for every pixel: any smoothing of the blocks' edges costs
# about ten decibels there. The recorded frame is converted by the matrix the
# video is tagged with, so the tag is checked too.
psnr_y() {
    ffmpeg -v info -nostats -f rawvideo -pix_fmt yuv420p -s 960x600 -i "$1" -i "$2" -lavfi "[0:v]format=yuv444p[a];
        [1:v]scale=960:600:flags=neighbor,format=rgb24,scale=out_color_matrix=$matrix:out_range=tv,format=yuv444p[b];
        [a][b]psnr" -f null - 2>&1 | sed -n 's/.*PSNR y:\([0-9.inf]*\) .*/\1/p'
}
check_frames() {
    local video="$1" wanted select="" i=0 v expected other match worse
    shift
    for wanted in "$@"; do
        select="$select+eq(n\\,${wanted%%:*})"
    done
    rm -rf "$work/decoded"
    mkdir "$work/decoded"
    # Kept in the video's own YUV: no conversion before the comparison.
    ffmpeg -v error -i "$video" -vf "select=${select#+}" -vsync 0 -f image2 -c:v rawvideo -pix_fmt yuv420p \
        "$work/decoded/%d.yuv" || fail "$video: could not decode frames"
    for wanted in "$@"; do
        i=$((i + 1))
        IFS=: read -r v expected other <<<"$wanted"
        match=$(psnr_y "$work/decoded/$i.yuv" "$(rec "$expected")")
        [ -n "$match" ] || fail "$video frame $v: no picture"
        awk -v m="$match" 'BEGIN { exit !(m >= 42) }' ||
            fail "$video frame $v: not recorded frame $expected in crisp blocks (luma PSNR $match dB)"
        if [ -n "$other" ]; then
            worse=$(psnr_y "$work/decoded/$i.yuv" "$(rec "$other")")
            awk -v m="$match" -v w="$worse" 'BEGIN { exit !(w + 10 < m) }' ||
                fail "$video frame $v: frame $expected ($match dB) and $other ($worse dB) are not told apart"
        fi
        echo "$video frame $v: $expected $match ${other:+$other $worse}" >>"$work/psnr.log"
    done
}

# check_stream VIDEO CODEC: the size, the rate, the frame count and the
# duration, and the frames around each pause.
check_stream() {
    local video="$1" codec="$2" info duration frames matrix
    info="$(ffprobe -v error -select_streams v -show_entries stream=codec_name,pix_fmt,width,height,r_frame_rate,color_space \
        -of default=noprint_wrappers=1 "$video")" || fail "$video: ffprobe cannot read it"
    for want in "codec_name=$codec" pix_fmt=yuv420p width=960 height=600 r_frame_rate=60/1; do
        grep -qx "$want" <<<"$info" || fail "$video: want $want, ffprobe says: ${info//$'\n'/ }"
    done
    matrix="$(sed -n 's/^color_space=//p' <<<"$info")"
    case "$matrix" in
    bt709 | smpte170m) ;;
    bt470bg) matrix=bt470 ;;
    *) fail "$video: tagged with no colour matrix a player could use: '$matrix'" ;;
    esac
    frames=$(ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$video")
    [ "$frames" -eq $((n + held)) ] || fail "$video: $frames frames, want $n recorded and $held held"
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$video")
    # 948 frames and 1.2 s of pauses: 17.0 s, within two frames.
    awk -v d="$duration" -v want="$(((n + held) * 1000 / 60))" 'BEGIN { exit !(d * 1000 - want <= 34 && want - d * 1000 <= 34) }' ||
        fail "$video: lasts $duration s, want $(((n + held) * 1000 / 60)) ms"
    check_frames "$video" 0:1 499:500 $((a - 1)):$((n - 4)):$((n - 3)) $((a + 12)):$((n - 3)):$((n - 2)) \
        $((a + 13)):$((n - 2)):$((n - 3)) $((a + 43)):$((n - 2)):$((n - 1)) $((a + 44)):$((n - 1)):$((n - 2)) \
        $((a + 74)):$((n - 1)):"$n" $((a + 75)):"$n":$((n - 1))
}

# MP4 twice at the same time, one not on a terminal and one on a terminal:
# the same bytes however the two encodes share the processor (the held
# frames come from the frame counts, not from the clock, and no encoder
# stage depends on the order its threads finish in). Off a terminal: no
# progress, one line saying what was written; on one, progress in frames of
# the run.
mkdir "$work/out"
"$play" --video "$work/out/run.mp4" >"$work/stdout" 2>"$work/stderr" &
plain=$!
started "$plain"
script -qec "$(printf '%q ' "$play" --video "$work/run-again.mp4")" /dev/null >"$work/tty" ||
    fail "play.sh --video on a terminal failed: $(tr '\r' '\n' <"$work/tty" | tail -n 3)"
wait "$plain" || fail "play.sh --video run.mp4 failed: $(cat "$work/stderr")"
[ ! -s "$work/stderr" ] || fail "messages off a terminal: $(cat "$work/stderr")"
grep -q "run.mp4" "$work/stdout" || fail "no line about what was written: $(cat "$work/stdout")"
grep -q "frame $n of $n" "$work/tty" || fail "no progress 'frame $n of $n' on the terminal"
cmp -s "$work/out/run.mp4" "$work/run-again.mp4" || fail "two encodes at the same time gave two different videos"
check_stream "$work/out/run.mp4" h264
[ "$(ls -A "$work/out")" = run.mp4 ] || fail "left beside the video: $(ls -A "$work/out")"

# WebM: VP9 with the same size and timing, twice at the same time.
"$play" --video "$work/run.webm" >/dev/null 2>"$work/stderr" &
plain=$!
started "$plain"
"$play" --video "$work/run-again.webm" >/dev/null 2>"$work/stderr-again" ||
    fail "play.sh --video run.webm failed: $(cat "$work/stderr-again")"
wait "$plain" || fail "play.sh --video run.webm failed: $(cat "$work/stderr")"
cmp -s "$work/run.webm" "$work/run-again.webm" || fail "two WebM encodes at the same time gave two different videos"
check_stream "$work/run.webm" vp9

# Ctrl-C, as a terminal sends it (SIGINT to the whole process group), at
# each stage: status 130 and not a line more, and nothing left beside OUT or
# among the temporary files. The script is started with SIGINT's default
# action, as from a terminal: a background job of a script ignores it.
interrupt_at() {
    local stage="$1" status=0 i
    rm -rf "$work/tmp" "$work/int"
    mkdir "$work/tmp" "$work/int"
    TMPDIR="$work/tmp" setsid env --default-signal=INT "$play" --video "$work/int/run.mp4" \
        >"$work/stdout" 2>"$work/stderr" </dev/null &
    local group=$!
    started "$group"
    for i in $(seq 1200); do
        case "$stage" in
        recording) compgen -G "$work/tmp/*/frames/000200.png" >/dev/null && break ;;
        linking) compgen -G "$work/tmp/*/sequence/0005??.png" >/dev/null && break ;;
        encoding) [ -n "$(find "$work/int" -name '.run.mp4.*' -size +10k)" ] && break ;;
        esac
        kill -0 "$group" 2>/dev/null || break
        sleep 0.05
    done
    kill -INT -- "-$group" 2>/dev/null || fail "interrupted while $stage: the run had ended already"
    wait "$group" || status=$?
    [ "$status" -eq 130 ] || fail "interrupted while $stage: status $status, want 130: $(cat "$work/stderr")"
    [ ! -s "$work/stderr" ] && [ ! -s "$work/stdout" ] ||
        fail "interrupted while $stage: said $(cat "$work/stdout" "$work/stderr")"
    [ -z "$(ls -A "$work/int")" ] || fail "interrupted while $stage: left $(ls -A "$work/int")"
    [ -z "$(ls -A "$work/tmp")" ] || fail "interrupted while $stage: left $(ls -A "$work/tmp")"
}
for stage in recording linking encoding; do
    interrupt_at "$stage"
done

# refused NAME: one line naming it, status 1, nothing written.
refused() {
    local status=0 name="$1"
    mkdir -p "$work/refused"
    (cd "$work/refused" && "$play" --video ${name:+"$name"}) >/dev/null 2>"$work/stderr" || status=$?
    [ "$status" -eq 1 ] || fail "'$name': status $status, want 1"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "'$name': not one line: $(cat "$work/stderr")"
    grep -q -- "${2:-$name}" "$work/stderr" || fail "'$name': the message does not name it: $(cat "$work/stderr")"
    [ -z "$(ls -A "$work/refused")" ] || fail "'$name': left $(ls -A "$work/refused")"
}
refused run.avi
refused run.mkv
refused run
refused run.mp4.gif
refused nowhere/run.mp4 nowhere
refused "" usage

# A folder OUT cannot be written in (/sys refuses root too): one line with
# the reason, before anything is recorded.
printf '#!/bin/sh\ntouch "%s/ran"\n' "$work" >"$work/stub"
chmod +x "$work/stub"
status=0
DORBO3="$work/stub" "$play" --video /sys/run.mp4 >/dev/null 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "/sys/run.mp4: status $status, want 1"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "^error: cannot write /sys/run.mp4: [A-Z]" "$work/stderr" ||
    fail "/sys/run.mp4: want one error line with the reason: $(cat "$work/stderr")"
[ ! -e "$work/ran" ] || fail "/sys/run.mp4: the run was recorded before the folder was refused"

# ffmpeg missing: a PATH with everything of /usr/bin but ffmpeg.
mkdir "$work/noffmpeg"
ln -s /usr/bin/* "$work/noffmpeg/"
rm -f "$work/noffmpeg/ffmpeg"
status=0
PATH="$work/noffmpeg" "$play" --video "$work/refused/run.mp4" >/dev/null 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "without ffmpeg: status $status, want 1"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q ffmpeg "$work/stderr" ||
    fail "without ffmpeg: want one line naming it, got: $(cat "$work/stderr")"
[ -z "$(ls -A "$work/refused")" ] || fail "without ffmpeg: left $(ls -A "$work/refused")"

# ffmpeg failing halfway, with a video of that name already there: one line,
# status 1, the old file as it was and nothing beside it.
mkdir "$work/badbin" "$work/failed"
cat >"$work/badbin/ffmpeg" <<'EOF'
#!/bin/bash
for last; do :; done
echo "half a video" >"$last"
echo "Error while encoding" >&2
echo "Conversion failed!" >&2
exit 1
EOF
chmod +x "$work/badbin/ffmpeg"
echo "the old video" >"$work/failed/run.mp4"
status=0
PATH="$work/badbin:$PATH" "$play" --video "$work/failed/run.mp4" >/dev/null 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "failing ffmpeg: status $status, want 1"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "ffmpeg.*Conversion failed" "$work/stderr" ||
    fail "failing ffmpeg: want one line with its reason, got: $(cat "$work/stderr")"
[ "$(ls -A "$work/failed")" = run.mp4 ] || fail "failing ffmpeg: left $(ls -A "$work/failed")"
[ "$(cat "$work/failed/run.mp4")" = "the old video" ] || fail "failing ffmpeg: the old video was replaced"
echo PASS
