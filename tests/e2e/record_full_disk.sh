#!/bin/bash
# A full disk while recording: the run ends with one line naming the frame
# that could not be written, status 1, and only whole frames left. The disk
# is a small tmpfs mounted in a mount namespace of the test's own.
# (A file-size limit, which needs no mount: record_test.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
: "${DORBO3:?}"
mkdir -p "$work/disk"

# Root may mount in a namespace of its own; others may where user
# namespaces are open to them.
namespace=(unshare --mount)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount)
"${namespace[@]}" mount -t tmpfs -o size=1m tmpfs "$work/disk" 2>/dev/null ||
    skip "cannot mount a tmpfs in a mount namespace here"

# The demo run inside the namespace, as its last argument ($3): about
# thirty frames fit on the disk.
# shellcheck disable=SC2016 # expanded by the inner shell
demo "headless;record $work/disk/frames" "${namespace[@]}" bash -c '
    mount -t tmpfs -o size=1m tmpfs "$1/disk" || exit 2
    "$3" 2>"$1/err"
    echo "$?" >"$1/status"
    ls -A "$1/disk/frames" >"$1/files"
    "$2/contact_sheet" "$1/sheet.png" "$1/disk/frames" 1 >/dev/null 2>"$1/sheet.err"
    echo "$?" >"$1/sheet"
' - "$work" "$DORBO3_BUILD_DIR" || fail "the namespace script failed"

[ "$(cat "$work/status")" -eq 1 ] || fail "status $(cat "$work/status"): $(cat "$work/err")"
frames="$(grep -c '^[0-9]\{6\}\.png$' "$work/files")"
[ "$frames" -gt 0 ] || fail "not one frame fitted"
[ "$(wc -l <"$work/files")" -eq "$frames" ] || fail "not only frames left: $(grep -v '^[0-9]\{6\}\.png$' "$work/files")"
expected="$(printf 'error: could not write %s/disk/frames/%06d.png: No space left on device' "$work" $((frames + 1)))"
[ "$(cat "$work/err")" = "$expected" ] || fail "stderr: $(cat "$work/err"), expected: $expected"
[ "$(cat "$work/sheet")" -eq 0 ] || fail "a frame does not read back: $(cat "$work/sheet.err")"
echo "PASS: $frames whole frames, then one line"
