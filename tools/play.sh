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
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

case "${1:-}" in
--video) exec "$root/tools/video.sh" "${@:2}" ;;
--preview) exec "$root/tools/video.sh" "$@" ;;
esac

sheet=""
fullscreen=""
case "${1:-}" in
--contact-sheet) sheet="$(realpath -m "${2:-dorbo3-contact-sheet.png}")" ;;
--fullscreen) fullscreen=";fullscreen" ;;
esac

"$root/tools/deps.sh" build
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target dorbo3 contact_sheet

no_display() {
    echo "There is no X display to play the demo in ($1)." >&2
    echo "Without X, the run can be recorded headless and shown as a contact sheet" >&2
    echo "(one PNG with every 25th frame):  tools/play.sh --contact-sheet [OUT.png]" >&2
    if [ -t 0 ] && [ -t 2 ]; then
        read -r -p "Make dorbo3-contact-sheet.png now? [y/N] " answer
        case "$answer" in
        y* | Y*) exec "$0" --contact-sheet ;;
        esac
    fi
    exit 1
}

if [ -n "$sheet" ]; then
    frames="$(mktemp -d)"
    trap 'rm -rf "$frames"' EXIT
    # Unpaced, whatever the option files say: nobody is watching.
    (cd "$root/data" && PTC_OPTIONS="headless;fps 0;record $frames" "$root/build/dorbo3")
    "$root/build/contact_sheet" "$sheet" "$frames" 25
    exit 0
fi

[ -n "${DISPLAY:-}" ] || no_display "DISPLAY is not set"

# A pleasant preset unless the viewer chose options (an empty PTC_OPTIONS
# keeps the plain 320×200 window, unpaced): a window as large as fits the
# screen comfortably.
export PTC_OPTIONS="${PTC_OPTIONS-fps 60;scale auto}$fullscreen"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
status=0
(cd "$root/data" && "$root/build/dorbo3") 2>"$errors" || status=$?
cat "$errors" >&2
if grep -q "Cannot open X display" "$errors"; then
    no_display "DISPLAY=$DISPLAY cannot be opened"
fi
exit "$status"
