#!/bin/bash
# Installs what is missing, builds, and plays the demo from data/.
#   tools/play.sh                    play in a window (PTC_OPTIONS, default "fps 60;scale auto")
#   tools/play.sh --fullscreen       play covering the whole screen
#   tools/play.sh --contact-sheet [OUT.png]
#                                    no X needed: record the run headless and lay
#                                    every 25th frame out on one PNG
#   tools/play.sh --video OUT.mp4|OUT.webm
#                                    no X needed: the run as a 960×600 video at
#                                    60 frames a second (tools/video.sh)
#   tools/play.sh --preview [OUT.webp]
#                                    no X needed: the README's animated preview,
#                                    docs/preview.webp unless OUT is given
#   tools/play.sh --web [PORT]       no X needed: build the page (tools/web.sh) and
#                                    serve it on 127.0.0.1:PORT (default 8000)
# With DORBO3=PROGRAM set, that program (and the contact_sheet tool beside
# it) is run as it is: nothing is installed or built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

case "${1:-}" in
--video) exec "$root/tools/video.sh" "${@:2}" ;;
--preview) exec "$root/tools/video.sh" "$@" ;;
--web)
    "$root/tools/web.sh"
    port="${2:-8000}"
    echo "Open http://127.0.0.1:$port/ in a browser; Ctrl-C stops the server."
    exec python3 -m http.server --bind 127.0.0.1 --directory "$root/build-web/site" "$port"
    ;;
esac

die() {
    echo "error: $*" >&2
    exit 1
}

sheet=""
fullscreen=""
case "${1:-}" in
--contact-sheet) sheet="$(realpath -m "${2:-dorbo3-contact-sheet.png}")" ;;
--fullscreen) fullscreen=";fullscreen" ;;
esac

if [ -n "${DORBO3:-}" ]; then
    # The program as it is, and the sheet tool built beside it: nothing is
    # installed or built (the end-to-end tests run it so).
    [ -f "$DORBO3" ] && [ -x "$DORBO3" ] || die "cannot play DORBO3=$DORBO3: it is not a program"
    program="$(realpath "$DORBO3")"
    sheet_tool="$(dirname "$program")/contact_sheet"
else
    "$root/tools/deps.sh" build
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" -j "$(nproc)" --target dorbo3 contact_sheet
    program="$root/build/dorbo3"
    sheet_tool="$root/build/contact_sheet"
fi

no_display() {
    echo "There is no display to play the demo in ($1)." >&2
    echo "Without one, the run can be recorded headless and shown as a contact sheet" >&2
    echo "(one PNG with every 25th frame):  tools/play.sh --contact-sheet [OUT.png]" >&2
    if [ -t 0 ] && [ -t 2 ]; then
        read -r -p "Make dorbo3-contact-sheet.png now? [y/N] " answer
        case "$answer" in
        y* | Y*) exec "$0" --contact-sheet ;;
        esac
    fi
    exit 1
}

# The display is there but would not let this user in: most often the run
# is another user's than the desktop's (sudo), or the X authority cookie is
# missing or stale; or the server takes no more clients.
refused_display() {
    echo "The X display $DISPLAY is there, but it refused the connection (the reason is above)." >&2
    if grep -qi "maximum number of clients" "$errors"; then
        echo "It takes no more programs: close some windows and try again." >&2
    elif [ -n "${SUDO_USER:-}" ]; then
        echo "This runs through sudo as $(id -un), without $SUDO_USER's X authority cookie." >&2
        echo "Run tools/play.sh as $SUDO_USER, without sudo (where packages are missing, it prints" >&2
        echo "the apt-get line to run as root)." >&2
    else
        echo "This user has no valid X authority cookie for it: XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}" >&2
        echo "is missing, stale or another user's. Run from a terminal of the desktop session itself," >&2
        echo "or point XAUTHORITY at that session's cookie file." >&2
    fi
    exit 1
}

# Whether DISPLAY names a server that is running here: a local display's
# socket, or the server's own refusal in the program's message.
display_is_there() {
    local number
    if [[ "$DISPLAY" =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
        number="${BASH_REMATCH[2]}"
        [ -S "/tmp/.X11-unix/X$number" ] && return 0
    fi
    grep -qiE "authori[sz]ation|protocol specified|MIT-MAGIC-COOKIE|maximum number of clients" "$errors"
}

if [ -n "$sheet" ]; then
    frames="$(mktemp -d)"
    part=""
    trap 'rm -rf "$frames"; [ -z "$part" ] || rm -f "$part"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
    # Whether the sheet can be written is known before the whole run is
    # recorded for it: it is made under a temporary name beside it, then
    # renamed when whole.
    [ ! -d "$sheet" ] || die "cannot write the contact sheet $sheet: it is a directory"
    part="$(mktemp "$(dirname "$sheet")/.$(basename "$sheet").XXXXXX" 2>"$frames/mktemp.err")" ||
        die "cannot write the contact sheet $sheet: $(sed -n '1s/.*: //p' "$frames/mktemp.err")"
    chmod "$(printf %o $((0666 & ~0$(umask))))" "$part"
    mkdir "$frames/run"
    # Unpaced, whatever the option files say: nobody is watching.
    (cd "$root/data" && PTC_OPTIONS="headless;fps 0;record $frames/run" "$program")
    summary="$("$sheet_tool" "$part" "$frames/run" 25 2>"$frames/sheet.err")" ||
        die "could not make the contact sheet $sheet: $(tail -n 1 "$frames/sheet.err")"
    mv -f "$part" "$sheet"
    echo "wrote $sheet${summary#"$part"}"
    part=""
    exit 0
fi

# A Wayland session's own window, else an X display's.
[ -n "${WAYLAND_DISPLAY:-}${WAYLAND_SOCKET:-}${DISPLAY:-}" ] || no_display "neither WAYLAND_DISPLAY nor DISPLAY is set"

# A pleasant preset unless the viewer chose options (an empty PTC_OPTIONS
# keeps the plain 320×200 window, unpaced): a window as large as fits the
# screen comfortably.
export PTC_OPTIONS="${PTC_OPTIONS-fps 60;scale auto}$fullscreen"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
status=0
(cd "$root/data" && "$program") 2>"$errors" || status=$?
cat "$errors" >&2
if [ -n "${DISPLAY:-}" ] && grep -q "Cannot open X display" "$errors"; then
    display_is_there && refused_display
    no_display "DISPLAY=$DISPLAY cannot be opened"
fi
exit "$status"
