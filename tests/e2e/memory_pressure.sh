#!/bin/bash
# Memory running out anywhere in a run (ulimit -v) ends it in one "error:"
# line and status 1, never an abort. For a window much larger than the
# picture, drawn with plain XPutImage (no MIT-SHM, or a segment that cannot
# be mapped), and for a screen-covering window: the limit at which the demo
# just plays is found first, then limits around it are swept.
source "$(dirname "$0")/lib.sh"
need Xvfb
need_data
# A sanitized build reserves terabytes of shadow memory: no limit fits it.
if sanitized "$DORBO3"; then
    skip "$DORBO3 is built with sanitizers"
fi

# run_limited KIB OPTIONS: the demo under ulimit -v KIB; its status in $status.
run_limited() {
    status=0
    (ulimit -v "$1" && demo "$2" timeout 120) >"$work/out" 2>"$work/err" || status=$?
}

# judge WHAT: the run just made played, or ended in exactly one error line with status 1.
judge() {
    case "$status" in
    0) [ ! -s "$work/err" ] || fail "$1: status 0 with stderr: $(cat "$work/err")" ;;
    1)
        [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^error: ' "$work/err" ||
            fail "$1: status 1 with stderr: $(head -c 600 "$work/err")"
        ;;
    *) fail "$1: status $status: $(head -c 600 "$work/err")" ;;
    esac
}

# sweep NAME OPTIONS: the lowest limit that plays, to within 1 MiB, then
# limits from 3 MiB below it to 1 MiB above, 256 KiB apart.
sweep() {
    local name="$1" options="$2" low=8192 high=1048576 limit errors=0 plays=0
    run_limited "$high" "$options"
    [ "$status" -eq 0 ] || fail "$name: no run within 1 GiB: status $status: $(cat "$work/err")"
    while [ $((high - low)) -gt 1024 ]; do
        limit=$(((low + high) / 2))
        run_limited "$limit" "$options"
        # The dynamic loader's own failure (127) comes before the program runs.
        [ "$status" -eq 127 ] || judge "$name, ulimit -v $limit"
        if [ "$status" -eq 0 ]; then high=$limit; else low=$limit; fi
    done
    for limit in $(seq $((high - 3072)) 256 $((high + 1024))); do
        run_limited "$limit" "$options"
        judge "$name, ulimit -v $limit"
        if [ "$status" -eq 0 ]; then plays=$((plays + 1)); else errors=$((errors + 1)); fi
    done
    echo "$name: plays from about $high KiB; around it $plays runs played, $errors ended in one error line"
    [ "$errors" -gt 0 ] || fail "$name: no limit of the sweep ran out of memory: nothing tested"
}

start_xvfb 2560x1600x24 -extension MIT-SHM
sweep "scale 8, no MIT-SHM" "key 0;scale 8"
sweep "fullscreen, no MIT-SHM" "key 0;fullscreen"
stop_server

# With MIT-SHM offered, a segment that cannot be mapped falls back to XPutImage.
start_xvfb 2560x1600x24
sweep "scale 8, MIT-SHM" "key 0;scale 8"
stop_server
echo PASS
