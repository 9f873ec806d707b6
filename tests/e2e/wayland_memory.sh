#!/bin/bash
# Memory running out (ulimit -v) on weston, where libdecor draws the
# window's decorations with pango, fontconfig and glib: every run plays, or
# ends in one "error:" line with status 1, never the font libraries' crash
# or abort. Under a limit that leaves little room the window goes without
# decorations; without one, or with plenty, it has them.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"
need weston
: "${DORBO3:?}"
need_data
# A sanitized build reserves terabytes of shadow memory: no limit fits it.
# clang links the sanitizers' runtime in, where ldd does not see it.
sanitized "$DORBO3" && skip "$DORBO3 is built with sanitizers"
[ -n "$(find /usr/lib -name 'libdecor-cairo.so' -path '*libdecor*' 2>/dev/null | head -n 1)" ] ||
    skip "libdecor's cairo plugin is not installed"

start_weston dorbo3-memory

# run_limited KIB: the demo under ulimit -v KIB (none where KIB is
# "unlimited"), with libwayland's log of requests in $work/log; its status
# in $status.
run_limited() {
    local limit=unlimited
    [ "$1" = unlimited ] || limit=$(($1 * 1024))
    run_demo "display wayland;key 0" 120 env WAYLAND_DEBUG=1 prlimit --as="$limit"
    mv "$work/err" "$work/log"
    # libwayland's log lines all start with a bracketed time stamp.
    grep -v '^\[ *[0-9.]*\] ' "$work/log" >"$work/err" || true
}

# decorated: the run just made had libdecor's borders (its subsurfaces).
decorated() { grep -q 'wl_subcompositor@[0-9]*\.get_subsurface' "$work/log"; }

run_limited unlimited
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] || fail "no limit: status $status: $(head -c 600 "$work/err")"
decorated || fail "no limit: the window was not decorated"

# Limits in which the program itself runs out (from 16 MiB), plays
# without decorations, or has plenty left for them (from about 560 MiB).
plays=0 errors=0 with=0
for limit in $(seq 16384 4096 163840) $(seq 540672 16384 638976); do
    run_limited "$limit"
    # The dynamic loader's own failure (127) comes before the program runs.
    [ "$status" -eq 127 ] && continue
    case "$status" in
    0)
        [ ! -s "$work/err" ] || fail "ulimit -v $limit: status 0 with stderr: $(head -c 600 "$work/err")"
        plays=$((plays + 1))
        if decorated; then with=$((with + 1)); fi
        ;;
    1)
        [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^error: ' "$work/err" ||
            fail "ulimit -v $limit: status 1 with stderr: $(head -c 600 "$work/err")"
        errors=$((errors + 1))
        ;;
    *) fail "ulimit -v $limit: status $status: $(head -c 600 "$work/err")" ;;
    esac
done
echo "$plays runs played ($with decorated), $errors ended in one error line"
[ "$errors" -gt 0 ] || fail "no limit ran out of memory: nothing tested"
[ "$with" -gt 0 ] || fail "no limited run was decorated: the plenty of memory is not seen"
[ "$with" -lt "$plays" ] || fail "every run was decorated, however little memory was left"
echo PASS
