#!/bin/bash
# The program itself, started without the launcher, answers --help and
# --version as the launcher does, and refuses any other argument with one
# line (escaped) and status 2, before it plays: nothing is recorded.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET

"$DORBO3" --help >"$work/help" 2>"$work/err" || fail "--help ended with $?"
[ ! -s "$work/err" ] || fail "--help wrote to stderr: $(cat "$work/err")"
head -n 1 "$work/help" | grep -qx "Usage: dorbo3 \[--help | --version\]" || fail "--help: $(head -n 1 "$work/help")"
# The same options, described the same, as the launcher's help.
options_of() { sed -n 's/^  \([a-z][a-z]* [^ ]*\) .*/\1/p' "$1"; }
launcher_options="$(options_of "$DORBO3_SOURCE_DIR/packaging/dorbo3.in")"
[ -n "$launcher_options" ] || fail "no options found in the launcher's help"
[ "$(options_of "$work/help")" = "$launcher_options" ] ||
    fail "--help lists other options than the launcher: $(diff <(options_of "$work/help") <(echo "$launcher_options"))"

version="$(sed -n '1s/^dorbo3 (\([^)]*\)).*/\1/p' "$DORBO3_SOURCE_DIR/packaging/changelog")"
[ "$("$DORBO3" --version)" = "dorbo3 $version" ] || fail "--version does not say $version: $("$DORBO3" --version)"

for option in --help --version; do
    "$DORBO3" "$option" >/dev/full 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$option >/dev/full ended with $status, not 1"
    [ "$(cat "$work/err")" = "dorbo3: could not write to standard output: No space left on device" ] ||
        fail "$option >/dev/full: $(cat "$work/err")"
done

# Refused before anything plays, even headless with frames to record.
while IFS='|' read -r argument shown; do
    argument="$(printf '%b' "$argument")"
    (cd "$DORBO3_SOURCE_DIR/data" &&
        PTC_OPTIONS="headless;record $work/rec" "$DORBO3" "$argument" --more >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" -eq 2 ] || fail "argument $shown: status $status, not 2"
    [ "$(cat "$work/err")" = "dorbo3: unknown argument '$shown' (the demo takes none; see dorbo3 --help)" ] ||
        fail "argument $shown: $(cat -A "$work/err")"
    [ ! -s "$work/out" ] || fail "argument $shown: stdout: $(cat "$work/out")"
    [ ! -e "$work/rec" ] || fail "argument $shown: the demo played"
done <<'CASES'
--fullscreen|--fullscreen
-v|-v
play|play
\e[31m\a|\x1b[31m\x07
CASES
echo PASS
