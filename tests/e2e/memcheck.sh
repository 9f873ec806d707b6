#!/bin/bash
# The real program under valgrind's memcheck: a whole headless run with
# every frame recorded, the ways a broken file ends it (before the first
# frame, inside libpng, after the flight), and a run in an X window with
# shared memory. Any invalid access, use of uninitialised memory or lost
# block fails the test; memory that libraries keep for the life of the
# process ("still reachable") is theirs to keep.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need valgrind
need_data
# A sanitized build carries its own allocator, which valgrind cannot follow.
if sanitized "$DORBO3"; then
    skip "$DORBO3 is built with sanitizers"
fi

# memcheck NAME DIR EXPECTED-STATUS OPTIONS: runs the program in DIR.
memcheck() {
    local name="$1" dir="$2" expected="$3" options="$4"
    local status=0
    data="$dir" demo "$options" valgrind --error-exitcode=99 --leak-check=full \
        --errors-for-leak-kinds=definite,indirect --log-file="$work/$name.valgrind" \
        >"$work/$name.out" 2>"$work/$name.err" || status=$?
    if [ "$status" -ne "$expected" ]; then
        cat "$work/$name.valgrind" >&2
        fail "$name: exit status $status, not $expected: $(cat "$work/$name.err")"
    fi
    grep -q "ERROR SUMMARY: 0 errors" "$work/$name.valgrind" ||
        { cat "$work/$name.valgrind" >&2; fail "$name: memcheck found errors"; }
    grep -E "total heap usage|in use at exit|definitely lost:|indirectly lost:|ERROR SUMMARY" "$work/$name.valgrind" | sed "s/^==[0-9]*== */$name: /"
}

memcheck headless "$data" 0 "headless;record $work/rec"
[ -e "$work/rec/000001.png" ] || fail "headless: nothing recorded"

# One broken file in a copy of data/ each.
broken() {
    rm -rf "$work/data"
    cp -r "$data" "$work/data"
}
broken
rm "$work/data/coat.png"
memcheck missing-sprite "$work/data" 1 headless
broken
head -c 300 "$data/rock.png" >"$work/data/rock.png"
memcheck damaged-rock "$work/data" 1 headless
broken
rm "$work/data/sang2.png"
memcheck missing-splash "$work/data" 1 headless
broken
rm "$work/data/cam.cor"
memcheck missing-path "$work/data" 1 headless

# In a window: a key waiting after the first frame ends the flight early,
# and the final wait at once.
if command -v Xvfb >/dev/null; then
    start_xvfb 640x480x24
    memcheck window "$data" 0 "key 1"
    stop_server
else
    skip "Xvfb is not installed (the headless runs passed)"
fi
echo PASS
