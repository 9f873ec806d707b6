#!/bin/bash
# Measures how well a paced run ("fps 60") keeps to the display's refreshes
# (a measurement, not a test): of the run's 948 frames, how many were shown
# for the wrong number of refreshes, a frame never seen counted as shown for
# none, the demo's three pauses and the last frame (up for the final wait)
# left out. With a second build, "before", the same runs of both side by
# side.
#  - The tests' own Wayland compositor (fake_compositor --refresh) at 60,
#    59.94, 120, 144 and 75 Hz: it logs the buffer on screen at each of its
#    refreshes. Right is one refresh a frame at 60 and 59.94 Hz, two at 120,
#    the floor or the ceiling of rate / 60 at 144 and 75.
#  - Xvfb, whose Present clock is 60 Hz, 1920×1080 at depth 24, the window
#    at "scale 1" and "scale auto": one refresh a frame. Both builds are
#    read alike, by bench/refresh_sampler, which reads the window back at
#    every refresh and counts the draws on it in the server's order (many
#    of the demo's frames repeat the one before, so the picture alone could
#    not tell a frame held two refreshes from two frames). BUILD-DIR's
#    runs are watched by present_watch too: the count from its Present
#    events is noted, and how many frames the sampler saw at the very
#    refresh they were presented at.
# Runs from the data folder, as the end-to-end scripts do, and prints the
# table once every run is done (each takes the run's 17 s and a little).
# Usage: bench/beat_timing.sh [BUILD-DIR] [BEFORE-BUILD-DIR]
#   BUILD-DIR (build/) needs its test helpers (fake_compositor,
#   present_watch); of BEFORE-BUILD-DIR only the program is run. With
#   BEAT_LOGS=DIR, each run's logs are kept there, for a count that needs
#   looking into: the compositor's refreshes, the sampler's lines and
#   present_watch's.
root="$(cd "$(dirname "$0")/.." && pwd)"
DORBO3_BUILD_DIR="$(cd "${1:-$root/build}" && pwd)" || exit 2
before=""
if [ -n "${2:-}" ]; then
    before="$(cd "$2" && pwd)/dorbo3" || exit 2
    [ -x "$before" ] || { echo "beat_timing: no program $before" >&2; exit 2; }
fi
DORBO3_SOURCE_DIR="$root" DORBO3="$DORBO3_BUILD_DIR/dorbo3"
export DORBO3_BUILD_DIR DORBO3_SOURCE_DIR DORBO3
after="$DORBO3"
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
# shellcheck source=../tests/e2e/lib_wayland.sh
source "$root/tests/e2e/lib_wayland.sh"
need Xvfb python3
need_data
for helper in fake_compositor present_watch; do
    [ -x "$helpers/$helper" ] || skip "no $helpers/$helper: build with the tests"
done
count="$root/bench/beat_count.py"
frames=948
bench_started=$(date +%s%N)
[ -z "${BEAT_LOGS:-}" ] || mkdir -p "$BEAT_LOGS" || exit 2

# The sampler from the build where it was built with the benchmarks, else
# compiled here: it needs only Xlib and libXpresent.
sampler="$DORBO3_BUILD_DIR/bench/refresh_sampler"
if [ ! -x "$sampler" ]; then
    sampler="$work/refresh_sampler"
    # shellcheck disable=SC2046 # pkg-config's words
    "${CXX:-c++}" -std=c++17 -O2 -o "$sampler" "$root/bench/refresh_sampler.cpp" \
        $(pkg-config --cflags --libs x11 xpresent) || fail "could not build refresh_sampler"
fi

builds=(after)
[ -n "$before" ] && builds=(before after)
program_of() { if [ "$1" = before ]; then echo "$before"; else echo "$after"; fi; }

# Each row's cells, by "ROW BUILD", and what the runs noted on the way.
declare -A cells
rows=()
notes=()

# keep FILE NAME: FILE as BEAT_LOGS/NAME, where logs are kept.
keep() {
    [ -z "${BEAT_LOGS:-}" ] || cp "$1" "$BEAT_LOGS/$2" 2>/dev/null || true
}

# note ROW BUILD FILE: the "note:" lines of beat_count's output FILE, kept.
note() {
    local line
    while IFS= read -r line; do
        notes+=("$1 ($2): ${line#note: }")
    done < <(grep '^note:' "$3")
}

# counted ROW BUILD FILE: the cell beat_count wrote first in FILE; where it
# could not count, "no count", and why among the notes.
counted() {
    if grep -q '^beat_count:' "$3"; then
        cells["$1 $2"]="no count"
        notes+=("$1 ($2): $(cat "$3")")
    else
        cells["$1 $2"]="$(head -n 1 "$3")"
    fi
    note "$@"
}

# finish PID: a watcher that ends with the demo's window is given 10 s to;
# else stopped. Returns its status, or 1 where it had to be stopped.
finish() {
    for _ in $(seq 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            return
        fi
        sleep 0.1
    done
    stop "$1"
    return 1
}

# wait_until SECONDS COMMAND...: until COMMAND holds or the run $pid ended,
# for at most SECONDS; then the run's last frame has half a second to go up.
wait_until() {
    local seconds="$1"
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    sleep 0.5
}

buffers_at_least() { [ "$(grep -c '^buffer' "$fake/commits.txt" 2>/dev/null)" -ge "$1" ]; }
draws_at_least() { [ "$(tail -n 1 "$1" 2>/dev/null | cut -d ' ' -f 3)" -ge "$2" ] 2>/dev/null; }

# ended ROW BUILD: the run $pid, still in its final wait, is stopped; what
# it said on stderr is noted.
ended() {
    if kill -0 "$pid" 2>/dev/null; then
        stop "$pid"
    else
        notes+=("$1 ($2): the run ended by itself, before its final wait")
    fi
    [ ! -s "$work/err" ] || notes+=("$1 ($2): stderr: $(head -c 300 "$work/err")")
}

# wayland_row HZ ALLOWED: the tests' compositor at HZ, each build's run.
wayland_row() {
    local hz="$1" allowed="$2" build row
    row="tests' compositor|$hz Hz"
    rows+=("$row")
    for build in "${builds[@]}"; do
        echo "  tests' compositor at $hz Hz, $build" >&2
        start_fake "beat-$build-$hz" --refresh "$hz"
        DORBO3="$(program_of "$build")" start_demo "display wayland;fps 60" env -u DISPLAY
        # Its first buffer is the window's black; the frames come after.
        wait_until 40 buffers_at_least $((frames + 1))
        ended "$row" "$build"
        stop_compositor
        local buffers first
        buffers="$(grep -c '^buffer' "$fake/commits.txt" 2>/dev/null)"
        # The frames are the last buffers committed, whatever came before.
        first=$((buffers > frames ? buffers - frames + 1 : 1))
        python3 "$count" refreshes "$fake/refreshes.txt" --frames "$frames" --first "$first" --pauses 3 \
            --allowed "$allowed" >"$work/count" 2>&1
        counted "$row" "$build" "$work/count"
        keep "$fake/refreshes.txt" "$build-wayland-$hz.refreshes"
        keep "$fake/commits.txt" "$build-wayland-$hz.commits"
    done
    unset XDG_RUNTIME_DIR WAYLAND_DISPLAY
}

# x_row OPTIONS: each build's run on a new Xvfb, read by the sampler, and
# the build that presents watched by present_watch as well.
x_row() {
    local options="$1" build row samples watched sampler_pid watcher_pid
    row="Xvfb $options|60 Hz"
    rows+=("$row")
    start_xvfb 1920x1080x24
    for build in "${builds[@]}"; do
        echo "  Xvfb $options, $build" >&2
        samples="$work/$build-${options// /-}.samples"
        watched="$work/$build-${options// /-}.present"
        start_watcher sampler "$sampler" "$samples" 60
        sampler_pid=$watcher
        watcher_pid=""
        if [ "$build" = after ]; then
            start_watcher watcher "$helpers/present_watch" "$watched" 60
            watcher_pid=$watcher
        fi
        DORBO3="$(program_of "$build")" start_demo "display x11;fps 60;$options"
        # The window's first draw is its black; the frames come after.
        wait_until 40 draws_at_least "$samples" $((frames + 1))
        ended "$row" "$build"
        finish "$sampler_pid" || notes+=("$row ($build): the sampler: $(cat "$work/sampler.said")")
        python3 "$count" samples "$samples" --frames "$frames" --pauses 3 --allowed 1 >"$work/count" 2>&1
        counted "$row" "$build" "$work/count"
        keep "$samples" "${samples##*/}"
        [ -n "$watcher_pid" ] || continue
        # A build that never presents leaves the watcher waiting for good.
        finish "$watcher_pid" || true
        if grep -q ' pixmap ' "$watched"; then
            python3 "$count" present "$watched" --frames "$frames" --pauses 3 --allowed 1 >"$work/count" 2>&1
            notes+=("$row ($build): present_watch's refreshes: $(head -n 1 "$work/count")")
            python3 "$count" agree "$samples" "$watched" --frames "$frames" >"$work/count" 2>&1
            notes+=("$row ($build): the sampler against present_watch: $(head -n 1 "$work/count")")
            keep "$watched" "${watched##*/}"
        else
            notes+=("$row ($build): present_watch saw no frame presented")
        fi
    done
    stop_server
}

echo "runs of $frames frames at fps 60:" >&2
for rate in 60:1 59.94:1 120:2 144:2,3 75:1,2; do
    wayland_row "${rate%%:*}" "${rate#*:}"
done
x_row "scale 1"
x_row "scale auto"

if [ -n "$before" ]; then
    printf '%-19s %-10s %-24s %s\n' output refresh before after
else
    printf '%-19s %-10s %s\n' output refresh "frames wrong"
fi
for row in "${rows[@]}"; do
    printf '%-19s %-10s' "${row%%|*}" "${row#*|}"
    if [ -n "$before" ]; then
        printf ' %-24s %s\n' "${cells["$row before"]}" "${cells["$row after"]}"
    else
        printf ' %s\n' "${cells["$row after"]}"
    fi
done
for line in "${notes[@]}"; do
    echo "  ${line/|/ at }"
done
bench_ended=$(date +%s%N)
echo "the bench took $(((bench_ended - bench_started) / 1000000000)) s"
