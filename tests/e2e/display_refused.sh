#!/bin/bash
# A display that is there but refuses the program: a server that wants an
# authority cookie, given a wrong one or none, and a server with no room for
# another client. One line, the console's message with the server's reason,
# status 1; nothing of the library's own output.
source "$(dirname "$0")/lib.sh"
need Xvfb xauth
need_xlib_python

# refused WHAT REASON [AUTHORITY-FILE]: the program is refused with REASON.
refused() {
    local what="$1" reason="$2"
    if [ $# -gt 2 ]; then
        XAUTHORITY="$3" within=20 run_frames ""
    else
        within=20 run_frames ""
    fi
    [ "$status" -eq 1 ] || fail "$what: exit status $status"
    [ "$(cat "$work/err")" = "error: Cannot open X display $DISPLAY: the server refused the connection ($reason)" ] ||
        fail "$what: stderr: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$what: stdout: $(cat "$work/out")"
}

# The server reads every cookie in its file, whatever display it names.
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
xauth -q -f "$work/server.auth" add :999 . "$cookie" 2>/dev/null
start_xvfb 640x480x24 -auth "$work/server.auth"
xauth -q -f "$work/right.auth" add "$DISPLAY" . "$cookie" 2>/dev/null
xauth -q -f "$work/wrong.auth" add "$DISPLAY" . 0123456789abcdef0123456789abcdef 2>/dev/null

refused "wrong cookie" "Invalid MIT-MAGIC-COOKIE-1 key" "$work/wrong.auth"
refused "no cookie" "Authorization required, but no authorization protocol specified" "$work/none.auth"

# The right cookie lets it in: the refusals above were the cookie's.
XAUTHORITY="$work/right.auth" within=20 run_frames "" --frames 3
[ "$status" -eq 0 ] || fail "right cookie: exit status $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "right cookie: stderr: $(cat "$work/err")"
stop_server

echo "-- a server at its client limit"
start_xvfb 640x480x24 -maxclients 64
start_xlib_tool "$work/filler" fill-clients
for _ in $(seq 100); do
    grep -q '^full$' "$work/filler" && break
    sleep 0.1
done
grep -q '^full$' "$work/filler" || fail "could not fill the server: $(cat "$work/filler")"
refused "client limit" "Maximum number of clients reached"
stop "$tool_pid"
echo PASS
