#!/bin/bash
# What tools/play.sh says when it cannot do what was asked: a contact sheet
# that cannot be written is refused before the run is recorded for it; when
# the program cannot open its display, no display at all is told apart from
# a display that is there but refuses this user (an X server that wants an
# authority cookie the user lacks, the sudo case).
source "$(dirname "$0")/lib.sh"
need Xvfb xauth mcookie
: "${DORBO3:?}"
root="${DORBO3_SOURCE_DIR:?}"
need_data
# With DORBO3 set, play.sh runs the program under test and builds nothing.
export DORBO3
play="$root/tools/play.sh"

# play [-u NAME]... [NAME=VALUE]...: runs play.sh (not on a terminal: no question is asked) with
# the environment changed as given; leaves its status and what it said.
play() {
    status=0
    env "$@" "$play" >"$work/out" 2>"$work/err" </dev/null || status=$?
}
said() { grep -qF -- "$1" "$work/err"; }

# A contact sheet in a folder nobody may write in (/sys refuses root too):
# one line with the reason, and the program never started.
printf '#!/bin/sh\ntouch "%s/ran"\n' "$work" >"$work/stub"
chmod +x "$work/stub"
for sheet in /sys/sheet.png "$work/nowhere/sheet.png" "$work"; do
    status=0
    DORBO3="$work/stub" "$play" --contact-sheet "$sheet" >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "contact sheet $sheet: status $status, want 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^error: cannot write the contact sheet $sheet: [A-Za-z]" "$work/err" ||
        fail "contact sheet $sheet: want one error line with the reason: $(cat "$work/err")"
    [ ! -e "$work/ran" ] || fail "contact sheet $sheet: the run was recorded before the sheet was refused"
done

# No display: neither WAYLAND_DISPLAY nor DISPLAY set, or DISPLAY naming a
# display number nothing serves.
play -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET
[ "$status" -eq 1 ] && said "There is no display to play the demo in (neither WAYLAND_DISPLAY nor DISPLAY is set)" ||
    fail "DISPLAY unset: status $status: $(cat "$work/err")"
unused=""
for n in $(seq 500 600); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { unused=$n; break; }
done
[ -n "$unused" ] || fail "no unused display number"
play DISPLAY=":$unused"
[ "$status" -eq 1 ] && said "There is no display to play the demo in (DISPLAY=:$unused cannot be opened)" ||
    fail "DISPLAY=:$unused, no server: status $status: $(cat "$work/err")"
! said "refused" || fail "no server is taken for a refusing one: $(cat "$work/err")"

# A server that lets in only holders of its cookie.
cookie="$(mcookie)"
start_xvfb 640x480x24 -auth "$work/server.auth"
number="${DISPLAY#:}"
xauth -f "$work/server.auth" add ":$number" . "$cookie" 2>/dev/null
xauth -f "$work/user.auth" add ":$number" . "$cookie" 2>/dev/null
xauth -f "$work/stale.auth" add ":$number" . "$(mcookie)" 2>/dev/null
# The cookie lets the program in: the run plays (a key is waiting from the
# start, so the flight is skipped and the run ends by itself).
play XAUTHORITY="$work/user.auth" PTC_OPTIONS="key 0"
[ "$status" -eq 0 ] || fail "with the cookie: status $status: $(cat "$work/err")"

# refused WHAT ENV...: the display is said to be there and to refuse, with
# the fix, and never that there is none.
refused() {
    local what="$1"
    shift
    play "$@" DISPLAY=":$number" PTC_OPTIONS="key 0"
    [ "$status" -eq 1 ] || fail "$what: status $status, want 1: $(cat "$work/err")"
    said "The X display :$number is there, but it refused the connection" ||
        fail "$what: not told that the display refused: $(cat "$work/err")"
    ! said "There is no X display" || fail "$what: told there is no display: $(cat "$work/err")"
}
refused "no cookie" -u SUDO_USER XAUTHORITY="$work/none.auth"
said "XAUTHORITY=$work/none.auth" && said "cookie" || fail "no cookie: the fix is not told: $(cat "$work/err")"
refused "a stale cookie" -u SUDO_USER XAUTHORITY="$work/stale.auth"
said "XAUTHORITY=$work/stale.auth" || fail "a stale cookie: the fix is not told: $(cat "$work/err")"
refused "through sudo" XAUTHORITY="$work/none.auth" SUDO_USER=plinket
said "without sudo" && said "as plinket" || fail "through sudo: the fix is not told: $(cat "$work/err")"
echo PASS
